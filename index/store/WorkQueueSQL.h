#pragma once
// The conditions that define the two work queues of the index (files waiting for text and files
// waiting for media metadata) and the files the identical-file finder considers. The same text
// is used by the reads, by the partial indexes that serve them and by the triggers that count
// the text queue: SQLite uses a partial index
// only for a query whose WHERE clause repeats the index's condition term by term, so a changed
// condition needs a migration that creates its index anew.

#include <string>
#include <string_view>

namespace ambrel::WorkQueueSQL {

// Images and pdf/txt/md/markdown/csv/tsv files on this machine whose text was not read yet.
// `row` qualifies every column ("NEW." or "OLD." in a trigger); empty for the plain columns.
std::string textCondition(std::string_view row = {});
// Images, videos and music on this machine whose media metadata was not read yet.
std::string mediaCondition(std::string_view row = {});
// Files on this machine other than apps, of any size: the identical-file finder adds its
// minimum size, which the partial index leaves out so that a statement can bind it.
std::string duplicateCandidateCondition();

} // namespace ambrel::WorkQueueSQL
