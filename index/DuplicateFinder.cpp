/*
 * Rules for grouping duplicate files and for choosing which copy to suggest keeping. chooseKeep
 * ranks exact copies by folder, copy-like name, depth and date. looksLikeCopy recognises
 * copy-style file names. makeLookAlikeGroup builds a similar-image group whose first file is its
 * keeper. sortByReclaimableBytes orders groups by the space they would free, largest first, and
 * the hashing helpers produce hex digests.
 */
#include "index/DuplicateFinder.h"

#include "index/PathText.h"

#include <algorithm>

namespace ambrel::DuplicateFinder {
namespace {

// Counts non-empty components, so repeated or trailing slashes add nothing: "//a//b/" has depth 2.
std::size_t pathDepth(std::string_view path)
{
    std::size_t depth = 0;
    bool inComponent = false;
    for (const char c : path) {
        if (c == '/') {
            inComponent = false;
        } else if (!inComponent) {
            inComponent = true;
            ++depth;
        }
    }
    return depth;
}

} // namespace

// files must not be empty, since front() is read first. The order of preference is: outside the
// downloads folder, then not copy-named, then shallower, then older (created date, else modified
// date). On a full tie the earlier file stays.
const FileRecord& chooseKeep(
    const std::vector<FileRecord>& files, const std::optional<std::string>& downloadsFolder)
{
    std::optional<std::string> prefix;
    if (downloadsFolder) {
        prefix = *downloadsFolder;
        // The trailing slash keeps "/x/Downloads" from matching "/x/Downloads2/file".
        if (prefix->empty() || prefix->back() != '/')
            prefix->push_back('/');
    }
    struct Traits {
        bool inFolder;
        bool copyNamed;
        std::size_t depth;
        double date;
    };
    const auto traitsOf = [&](const FileRecord& file) {
        return Traits {prefix && file.path.starts_with(*prefix), looksLikeCopy(file.name),
            pathDepth(file.path), file.createdAt.value_or(file.modifiedAt)};
    };
    std::size_t best = 0;
    Traits bestTraits = traitsOf(files.front());
    for (std::size_t i = 1; i < files.size(); ++i) {
        const Traits candidate = traitsOf(files[i]);
        bool better = false;
        if (candidate.inFolder != bestTraits.inFolder)
            better = !candidate.inFolder;
        else if (candidate.copyNamed != bestTraits.copyNamed)
            better = !candidate.copyNamed;
        else if (candidate.depth != bestTraits.depth)
            better = candidate.depth < bestTraits.depth;
        else
            better = candidate.date < bestTraits.date;
        if (better) {
            best = i;
            bestTraits = candidate;
        }
    }
    return files[best];
}

// Lower-cases ASCII only, after dropping the extension. Examples: "Report copy 2" → true, "photo
// (3)" → true, "draft_2" → true, "v12" → false (the digit before the 2 is not a separator).
bool looksLikeCopy(std::string_view name)
{
    std::string lowered(PathText::withoutExtension(name));
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
        [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    const std::string_view text = lowered;
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    // " word( \d+)?$"
    const auto endsWithWord = [&](std::string_view word) {
        if (text.ends_with(word))
            return true;
        std::string_view rest = text;
        while (!rest.empty() && isDigit(rest.back()))
            rest.remove_suffix(1);
        // At least one digit must have been stripped, and the word must be followed by a space:
        // "report copy 2" matches, but "report copy2" does not.
        return rest.size() < text.size() && rest.ends_with(std::string(word) + " ");
    };
    // " \(\d+\)$"
    const auto endsWithNumberInBrackets = [&] {
        if (!text.ends_with(')'))
            return false;
        std::string_view rest = text.substr(0, text.size() - 1);
        const std::size_t before = rest.size();
        while (!rest.empty() && isDigit(rest.back()))
            rest.remove_suffix(1);
        // Needs one or more digits between " (" and ")", so "name ()" does not count.
        return rest.size() < before && rest.ends_with(" (");
    };
    // "[-_ ]\d$"
    const auto endsWithSeparatedDigit = [&] {
        return text.size() >= 2 && isDigit(text.back())
            && std::string_view("-_ ").find(text[text.size() - 2]) != std::string_view::npos;
    };
    return endsWithWord(" copy") || endsWithWord(" kopia") || text.starts_with("kopia ")
        || endsWithNumberInBrackets() || endsWithSeparatedDigit();
}

std::optional<std::string> quickHash(const std::string& path, std::int64_t size)
{
    const auto digest = FileHasher::quick(path, size);
    // Empty when the hasher gives no digest, for example for an unreadable file.
    return digest ? std::optional(hexDigest(*digest)) : std::nullopt;
}

std::string hexDigest(const FileHasher::Digest& digest)
{
    return FileHasher::hex(digest);
}

void sortByReclaimableBytes(std::vector<DuplicateGroup>& groups)
{
    // Stable, so groups that free the same number of bytes keep their earlier order.
    std::stable_sort(groups.begin(), groups.end(),
        [](const auto& a, const auto& b) { return a.reclaimableBytes() > b.reclaimableBytes(); });
}

DuplicateGroup makeLookAlikeGroup(
    const std::vector<std::size_t>& cluster, const std::vector<LookAlikeCandidate>& candidates)
{
    // Missing dimensions count as 0, so a file with a known size is preferred.
    const auto area = [](const FileRecord& file) {
        return file.pixelWidth.value_or(0) * file.pixelHeight.value_or(0);
    };
    // cluster must not be empty. The front is compared with itself first, which is never "better",
    // so it stays unless another member wins.
    std::size_t keep = cluster.front();
    for (const std::size_t member : cluster) {
        const FileRecord& best = candidates[keep].record;
        const FileRecord& file = candidates[member].record;
        bool better = false;
        // Preference goes to more pixels, then more bytes, then the older modification time.
        if (area(file) != area(best))
            better = area(file) > area(best);
        else if (file.size != best.size)
            better = file.size > best.size;
        else
            better = file.modifiedAt < best.modifiedAt;
        if (better)
            keep = member;
    }
    DuplicateGroup group;
    group.kind = DuplicateGroup::Kind::lookAlike;
    group.suggestedKeep = candidates[keep].record.path;
    // The id is derived from the keeper's path, so the same keeper gives the same id.
    group.id = "look-alike:" + group.suggestedKeep;
    // The keeper goes first; members sharing its path are skipped below, so it appears only once.
    group.files.push_back(candidates[keep].record);
    for (const std::size_t member : cluster) {
        if (candidates[member].record.path != group.suggestedKeep)
            group.files.push_back(candidates[member].record);
    }
    return group;
}

} // namespace ambrel::DuplicateFinder
