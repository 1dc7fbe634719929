#pragma once
// For the benchmarks that show the interface over many pictures: a temporary home folder with
// N generated pictures indexed by the real indexer, the application model over that index, and
// the QML engine and window the screens are shown in, with the model and the file actions as
// the QML singletons. Also the event-loop wait they all use.

#include "app/model/AppEnvironment.h"
#include "app/model/AppModel.h"
#include "app/platform/FileActions.h"
#include "app/views/Theme.h"
#include "app/views/Views.h"
#include "index/indexer/Indexer.h"
#include "index/store/IndexStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <memory>

namespace ambrel::bench {

// Runs the event loop until `done` or the timeout (milliseconds); false on the timeout.
template<typename Done> bool waitFor(Done done, int timeout = 300'000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeout)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

struct PictureLibrary {
    struct Options {
        int count = 2000;
        QSize size {1600, 1200};
        // Every other picture a PNG instead of a JPEG.
        bool mixFormats = false;
    };

    QTemporaryDir directory;
    QString pictures = directory.filePath(QStringLiteral("home/Pictures"));
    std::shared_ptr<IndexStore> store;
    IndexConfiguration configuration {
        {pictures.toStdString()}, IndexConfiguration::defaultExcludedFolderNames()};
    std::unique_ptr<AppModel> model;
    FileActions fileActions;
    QQmlEngine engine;
    QQuickWindow window;

    // Writes and indexes the pictures, then makes the model, the engine and a 1180 × 820 window.
    explicit PictureLibrary(const Options& options)
    {
        writePictures(options);
        store = std::make_shared<IndexStore>(directory.filePath("index.sqlite").toStdString());
        {
            Indexer indexer(store, configuration);
            indexer.start().get();
        }
        model = std::make_unique<AppModel>(store, configuration, false,
            AppEnvironment::standard({"-AmbrelSkipOnboarding", "YES"}));
        Views::prepare();
        Views::setServices({model.get(), &fileActions});
        Views::setUpEngine(engine);
        window.resize(1180, 820);
        Theme::instance()->follow(&window);
    }
    ~PictureLibrary() { Views::setServices({}); }

private:
    // Each picture a little different, so none is a copy of another.
    void writePictures(const Options& options)
    {
        QDir().mkpath(pictures);
        QImage image(options.size, QImage::Format_RGB32);
        const QPoint centre(options.size.width() / 2, options.size.height() / 2);
        for (int i = 0; i < options.count; ++i) {
            image.fill(QColor::fromHsv((i * 37) % 360, 120, 200));
            QPainter painter(&image);
            painter.setPen(Qt::white);
            painter.drawEllipse(centre, 100 + i % 400, 80 + i % 300);
            painter.end();
            const bool png = options.mixFormats && i % 2 == 1;
            const QString name = QStringLiteral("/%1-%2.%3")
                                     .arg(options.mixFormats ? "picture" : "photo")
                                     .arg(i, 4, 10, QLatin1Char('0'))
                                     .arg(png ? "png" : "jpg");
            image.save(pictures + name, png ? "PNG" : "JPG", png ? -1 : 80);
        }
    }
};

} // namespace ambrel::bench
