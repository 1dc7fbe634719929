#pragma once
// A smart collection with its totals and up to three of its newest files, as the collection
// folders of a category show it. Its identity is its collection.

#include "index/store/QuerySummary.h"
#include "search/ShelfCollection.h"

namespace ambrel {

struct CollectionSummary {
    ShelfCollection collection;
    QuerySummary summary;

    friend bool operator==(const CollectionSummary&, const CollectionSummary&) = default;
};

} // namespace ambrel
