#pragma once
// Package sizing: the allocated size of each application or document package written with
// size 0, one after another, announced every 10 packages and once at the end.

#include "index/store/IndexStore.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

namespace ambrel {

struct PackageSizingTask {
    static constexpr std::size_t eventInterval = 10;

    struct Environment {
        std::function<std::int64_t(const std::string& path)> allocatedSize;
        std::function<bool(const std::string& path, std::int64_t size)> updateSize;
        std::function<void()> filesChanged;
    };

    // The environment over the index: sizes measured by the metadata reader, failed writes
    // skipped.
    static Environment forStore(IndexStore& store, std::function<void()> filesChanged);

    static void run(const std::vector<std::string>& paths, const Environment& environment,
        std::stop_token stop);
};

} // namespace ambrel
