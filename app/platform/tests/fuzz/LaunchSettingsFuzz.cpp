// The settings file is read at every launch, and any program of the user can write it: whatever
// it holds, the launch reads it without failing, the database named at launch stays the one
// used, a recorded hot key is one the rules allow, and no update feed is read but an https one
// (or a local file).
#include "app/model/AppEnvironment.h"
#include "app/model/AppModel.h"
#include "app/model/AppSettings.h"
#include "app/model/shell/CrashReports.h"
#include "app/model/shell/HotKeyRules.h"
#include "app/model/shell/ShellLaunch.h"
#include "app/model/shell/ShellPreferences.h"
#include "app/model/shell/UpdateFeed.h"
#include "app/model/shell/Updates.h"
#include "app/model/tests/fuzz/FuzzApplication.h"
#include "app/platform/GlobalHotKey.h"
#include "app/platform/QuickSearchController.h"
#include "index/store/IndexStore.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QThreadPool>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

struct Setting {
    QTemporaryDir folder;
    QString file = folder.filePath("Ambrel.conf");
    std::string index = folder.filePath("index.sqlite").toStdString();
    QStringList launch {"-AmbrelDatabase", QString::fromStdString(index)};

    Setting()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        ambrel::IndexStore store(index);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace ambrel;
    static Setting setting;
    test::keepFuzzApplication<QGuiApplication>();
    {
        QFile file(setting.file);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    auto settings
        = std::make_shared<AppSettings>(setting.launch, makeFileSettingsStore(setting.file));

    (void)LaunchKeys::read(*settings);
    if (indexDatabasePath(*settings) != setting.index)
        std::abort();
    (void)QuickSearchController::launchText(*settings);
    (void)AppModel::loadSavedSearches(*settings);
    ShellPreferences preferences(settings);
    {
        GlobalHotKey hotKey(settings, nullptr);
        if (const auto chord = hotKey.shortcut();
            chord && hotKeyProblem(*chord) != HotKeyProblem::none)
            std::abort();
    }
    {
        Updates updates({settings,
            [](const QUrl& url, std::function<void(Updates::Fetch)> done) {
                if (!isReadableFeedURL(url))
                    std::abort();
                done({{}, QStringLiteral("offline")});
            },
            [](const QUrl&) {}, [] { return 1'700'000'000.0; }, QStringLiteral("0.1.0"),
            QString()});
        updates.start();
    }
    {
        CrashReportOffer offer({settings, setting.folder.filePath("no-reports").toStdString(),
            [] { return 1'700'000'000.0; }, {}, {}});
        offer.check();
    }

    AppEnvironment environment = AppEnvironment::standard(setting.launch);
    environment.settings = settings;
    environment.fatal = [](const std::string&) { std::abort(); };
    auto model = AppModel::makeDefault(std::move(environment));
    if (!model)
        std::abort();
    // The model's first load runs on the shared pool and outlives the model by design. Each
    // input ends with it, so the process never exits (its statics torn down) under a read.
    model.reset();
    QThreadPool::globalInstance()->waitForDone();
    return 0;
}
