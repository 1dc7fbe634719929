#pragma once
// The screen tests' fixture (ScreenHarness.h) with the platform's own file actions made QML's
// FileActions, over a desktop that records what reached it in `opened` and `shown`: what the
// actions decide (a program shown rather than started) is theirs, only the desktop is recorded.
//
//   DesktopScreenFixture screen;
//   RecentDownloadsMenu menu(*screen.model, screen.fileActions, hooks);

#include "app/platform/FileActions.h"
#include "app/platform/tests/RecordingDesktop.h"
#include "app/views/tests/ScreenHarness.h"

namespace ambrel::test {

class RecordedFileActions : public RecordingDesktop, public FileActions {
public:
    RecordedFileActions()
        : FileActions(desktop())
    {
    }
};

using DesktopScreenFixture = ScreenFixtureWith<RecordedFileActions>;

} // namespace ambrel::test
