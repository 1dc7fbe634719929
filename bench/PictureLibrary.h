#pragma once
// For the benchmarks that show the interface over many pictures: a temporary home folder with
// N generated pictures (and, when asked, text documents beside them) indexed by the real indexer,
// the application model over that index, and the QML engine and window the screens are shown
// in, with the model and the file actions as the QML singletons. Also the event-loop wait they
// all use.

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
#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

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
        // Lines of printed words on each picture, for text recognition to find.
        bool captions = false;
        // Plain-text documents of about 6 KB of words each, in home/Documents.
        int documents = 0;
    };

    QTemporaryDir directory;
    QString pictures = directory.filePath(QStringLiteral("home/Pictures"));
    QString documents = directory.filePath(QStringLiteral("home/Documents"));
    std::shared_ptr<IndexStore> store;
    IndexConfiguration configuration {{}, IndexConfiguration::defaultExcludedFolderNames()};
    std::unique_ptr<AppModel> model;
    FileActions fileActions;
    QQmlEngine engine;
    QQuickWindow window;

    // Writes and indexes the pictures, then makes the model, the engine and a 1180 × 820 window.
    explicit PictureLibrary(const Options& options)
    {
        writePictures(options);
        std::vector<std::string> roots {pictures.toStdString()};
        if (options.documents > 0) {
            writeDocuments(options.documents);
            roots.push_back(documents.toStdString());
        }
        configuration = IndexConfiguration(roots, IndexConfiguration::defaultExcludedFolderNames());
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
            if (options.captions) {
                QFont font = painter.font();
                font.setPixelSize(options.size.height() / 20);
                painter.setFont(font);
                painter.setPen(Qt::black);
                for (int line = 0; line < 3; ++line) {
                    painter.drawText(options.size.width() / 12,
                        options.size.height() / 8 * (line + 1),
                        QStringLiteral("%1 %2 %3 receipt %4")
                            .arg(word(i + line), word(i * 7 + line), word(i * 13 + line))
                            .arg(i * 3 + line));
                }
            }
            painter.end();
            const bool png = options.mixFormats && i % 2 == 1;
            const QString name = QStringLiteral("/%1-%2.%3")
                                     .arg(options.mixFormats ? "picture" : "photo")
                                     .arg(i, 4, 10, QLatin1Char('0'))
                                     .arg(png ? "png" : "jpg");
            image.save(pictures + name, png ? "PNG" : "JPG", png ? -1 : 80);
        }
    }

    // Each document its own mix of common words and numbers, so the full-text index holds
    // many terms and long match lists, as a home's letters and notes do.
    void writeDocuments(int count)
    {
        QDir().mkpath(documents);
        for (int i = 0; i < count; ++i) {
            QString text;
            for (int n = 0; text.size() < 6000; ++n) {
                text += word(i * 31 + n * 7) + ' ' + word(i + n * n);
                text += n % 9 == 8 ? QStringLiteral(" %1.\n").arg(i * 1000 + n)
                                   : QStringLiteral(" ");
            }
            QFile file(documents + QStringLiteral("/note-%1.txt").arg(i, 4, 10, QLatin1Char('0')));
            if (file.open(QIODevice::WriteOnly))
                file.write(text.toUtf8());
        }
    }

    static QString word(int n)
    {
        static const char* const words[] = {"photograph", "invoice", "holiday", "garden", "meeting",
            "letter", "budget", "travel", "recipe", "school", "insurance", "concert", "mountain",
            "harbour", "contract", "birthday", "kitchen", "library", "station", "weather",
            "project", "summary", "account", "village", "picture", "morning"};
        constexpr int size = sizeof words / sizeof *words;
        return QString::fromLatin1(words[((n % size) + size) % size]);
    }
};

} // namespace ambrel::bench
