#pragma once
// Background work does not stop at a store call that throws: the call counts as failed, `failed`
// (when given) learns why, and the next pass, event or scan repairs what was missed.

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>

namespace ambrel {

// Told what a store call of background work threw; may be empty.
using StoreFailureSink = std::function<void(const std::exception& error)>;

// The call's value, or nothing when it threw; for a call without a value, whether it succeeded.
template<typename Call> auto attemptStoreCall(Call&& call, const StoreFailureSink& failed = {})
{
    const auto report = [&](const std::exception& error) {
        if (failed)
            failed(error);
    };
    if constexpr (std::is_void_v<decltype(call())>) {
        try {
            call();
            return true;
        } catch (const std::exception& error) {
            report(error);
            return false;
        }
    } else {
        using Value = std::optional<decltype(call())>;
        try {
            return Value(call());
        } catch (const std::exception& error) {
            report(error);
            return Value();
        }
    }
}

} // namespace ambrel
