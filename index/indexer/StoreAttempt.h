#pragma once
// Background work reports no failure: a store call that throws counts as failed, and the next
// scan, event or scheduling repairs what was missed.

#include <exception>
#include <optional>
#include <type_traits>

namespace ambrel {

// The call's value, or nothing when it threw; for a call without a value, whether it succeeded.
template<typename Call> auto attemptStoreCall(Call&& call)
{
    if constexpr (std::is_void_v<decltype(call())>) {
        try {
            call();
            return true;
        } catch (const std::exception&) {
            return false;
        }
    } else {
        using Value = std::optional<decltype(call())>;
        try {
            return Value(call());
        } catch (const std::exception&) {
            return Value();
        }
    }
}

} // namespace ambrel
