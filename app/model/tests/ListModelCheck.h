#pragma once
// Qt's model tester on the list models under test, for as long as their owner lives: every
// insert, remove, move and change a list signals must agree with the rows, indexes and data it
// reports before and after, or the running test fails at that signal. An identity diff's
// begin/end pairs are where such lists go wrong, and a screen's delegates would show it.
//
//   auto model = checkFileLists(library.model(environment));
//   checkRows(*quickSearch.resultList(), quickSearch);

#include "app/model/AppModel.h"

#include <QAbstractItemModel>
#include <QAbstractItemModelTester>

#include <memory>

namespace ambrel::test {

// `list` is checked until `owner` goes.
inline void checkRows(QAbstractItemModel& list, QObject& owner)
{
    new QAbstractItemModelTester(
        &list, QAbstractItemModelTester::FailureReportingMode::QtTest, &owner);
}

// Every file list of the application model: the browser's files, the recent downloads and the
// home screen's three shelves.
inline void checkFileLists(AppModel& model)
{
    for (FileListModel* list : {model.fileList(), model.recentDownloadList(),
             model.homeRecentList(), model.homeDownloadList(), model.homeScreenshotList()})
        checkRows(*list, model);
}

inline std::unique_ptr<AppModel> checkFileLists(std::unique_ptr<AppModel> model)
{
    checkFileLists(*model);
    return model;
}

} // namespace ambrel::test
