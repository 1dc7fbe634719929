#include "app/model/lists/IdentityListModel.h"

namespace ambrel {

std::vector<std::size_t> IdentityListModel::longestIncreasingRun(
    const std::vector<std::size_t>& sequence)
{
    // Patience sorting: tails[k] is the index of the smallest last value of a run of length
    // k + 1; previous[] links each element to the one before it in its run.
    std::vector<std::size_t> tails;
    std::vector<std::size_t> previous(sequence.size(), sequence.size());
    for (std::size_t i = 0; i < sequence.size(); ++i) {
        const auto place = std::lower_bound(tails.begin(), tails.end(), sequence[i],
            [&](std::size_t tail, std::size_t value) { return sequence[tail] < value; });
        if (place != tails.begin())
            previous[i] = *(place - 1);
        if (place == tails.end())
            tails.push_back(i);
        else
            *place = i;
    }
    std::vector<std::size_t> run(tails.size());
    std::size_t at = tails.empty() ? sequence.size() : tails.back();
    for (std::size_t k = run.size(); k > 0; --k) {
        run[k - 1] = at;
        at = previous[at];
    }
    return run;
}

} // namespace ambrel
