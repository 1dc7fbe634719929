#pragma once
// The desktop's services replaced by a recorder: the URL of each file that would have opened and
// each set the file manager would have shown. `fileManager` says whether a file manager answers
// on the bus.
//
//   RecordingDesktop recorder;
//   FileActions actions(recorder.desktop());

#include "app/platform/FileActions.h"

#include <QList>
#include <QUrl>

#include <functional>

namespace ambrel::test {

struct RecordingDesktop {
    QList<QUrl> opened;
    QList<QList<QUrl>> shown;
    bool fileManager = true;

    FileActions::Desktop desktop()
    {
        return {[this](const QUrl& url) {
                    opened << url;
                    return true;
                },
            [this](const QList<QUrl>& urls, std::function<void(bool)> done) {
                shown << urls;
                done(fileManager);
            }};
    }
};

} // namespace ambrel::test
