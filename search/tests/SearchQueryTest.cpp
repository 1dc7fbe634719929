/*
 * Tests SearchQuery's emptiness, equality and hashing, and the labels and identity of SourceFilter
 * and DeviceFilter. full() builds a query with every field set, so that each one-field change can
 * be shown to break equality. Queries are stored in std::unordered_set, which needs SearchQuery to
 * supply a std::hash and operator== that agree. Terms are compared in order and by canonical form.
 */
#include <QtTest>

#include <unordered_set>

#include "search/SearchQuery.h"

using namespace ambrel;

class SearchQueryTest : public QObject {
    Q_OBJECT

private:
    // Sets every field, so each change below alters exactly one thing.
    static SearchQuery full()
    {
        return SearchQuery {{"invoice", "2023"}, {FileKind::category(FileCategory::documents)},
            DateFilter {1.0, 2.0, "Past week", DateFilter::Last {1, DateUnit::week}}, 1'000, 2'000,
            SourceFilter::known("gmail"), DeviceFilter::named("iPhone"), 600.0};
    }

private slots:
    void emptiness()
    {
        SearchQuery query;
        QVERIFY(query.isEmpty());
        // A date filter with no bounds still counts, so isEmpty() looks at whether a filter is
        // present, not at what it limits.
        query.date = DateFilter {std::nullopt, std::nullopt, "Any", DateFilter::Custom {}};
        QVERIFY(!query.isEmpty());

        // Every field on its own makes a query non-empty.
        const std::vector<void (*)(SearchQuery&)> setters {
            [](SearchQuery& q) { q.terms = {"a"}; },
            [](SearchQuery& q) { q.kinds = {FileKind::screenshot()}; },
            [](SearchQuery& q) { q.minSize = 0; },
            [](SearchQuery& q) { q.maxSize = 0; },
            [](SearchQuery& q) { q.source = SourceFilter::anyDownload(); },
            [](SearchQuery& q) { q.device = DeviceFilter::anyCamera(); },
            [](SearchQuery& q) { q.minDuration = 0.0; },
        };
        // Each setter sets one field on a fresh query. Zero sizes and durations count too, because
        // presence decides, not value.
        for (auto set : setters) {
            SearchQuery q;
            set(q);
            QVERIFY(!q.isEmpty());
        }
    }

    void equalityAndHashing()
    {
        QVERIFY(full() == full());
        QCOMPARE(full().hash(), full().hash());

        SearchQuery ab;
        ab.terms = {"a", "b"};
        SearchQuery ba;
        ba.terms = {"b", "a"};
        // Term order is part of identity, so {"a","b"} and {"b","a"} differ.
        QVERIFY(!(ab == ba));

        SearchQuery composed;
        composed.terms = {"caf\u00e9"};
        SearchQuery decomposed;
        decomposed.terms = {"cafe\u0301"};
        // Composed and decomposed terms must be equal and hash alike, or the set below would hold
        // both.
        QVERIFY(composed == decomposed);
        QCOMPARE(composed.hash(), decomposed.hash());

        // Each field on its own tells two queries apart.
        const std::vector<void (*)(SearchQuery&)> changes {
            [](SearchQuery& q) { q.terms.push_back("x"); },
            [](SearchQuery& q) { q.kinds = {FileKind::category(FileCategory::music)}; },
            [](SearchQuery& q) { q.date->label = "Today"; },
            [](SearchQuery& q) { q.minSize = 1'001; },
            [](SearchQuery& q) { q.maxSize.reset(); },
            [](SearchQuery& q) { q.source = SourceFilter::website("gmail"); },
            [](SearchQuery& q) { q.device = DeviceFilter::named("iPad"); },
            [](SearchQuery& q) { q.minDuration = 1200.0; },
        };
        std::unordered_set<SearchQuery> distinct {full()};
        for (auto change : changes) {
            SearchQuery q = full();
            change(q);
            QVERIFY(!(q == full()));
            distinct.insert(q);
        }
        // The set grows by one per change only if every changed query is unequal to full() and to
        // each other one.
        QCOMPARE(distinct.size(), changes.size() + 1);
    }

    void filters()
    {
        // A known source and a website with the same name are different filters.
        QVERIFY(!(SourceFilter::known("web") == SourceFilter::website("web")));
        QVERIFY(SourceFilter::anyDownload() == SourceFilter::anyDownload());
        QCOMPARE(SourceFilter::known("gmail").label(), std::string("From Gmail"));
        QCOMPARE(SourceFilter::known("google-drive").label(), std::string("From Google Drive"));
        // An unknown source id falls back to the id itself in the label.
        QCOMPARE(SourceFilter::known("nosuch").label(), std::string("From nosuch"));
        QCOMPARE(SourceFilter::website("example.com").label(), std::string("From example.com"));
        QCOMPARE(SourceFilter::anyDownload().label(), std::string("Downloaded"));
        QCOMPARE(DeviceFilter::named("iPhone").label(), std::string("Shot on iPhone"));
        QCOMPARE(DeviceFilter::anyCamera().label(), std::string("From a camera"));
        // An empty device name is still a named filter, not the any-camera one.
        QVERIFY(!(DeviceFilter::named("") == DeviceFilter::anyCamera()));
        // The hash tells the filter kinds apart too, not just equality.
        QVERIFY(SourceFilter::known("gmail").hash() != SourceFilter::website("gmail").hash());
    }
};

QTEST_GUILESS_MAIN(SearchQueryTest)
#include "SearchQueryTest.moc"
