#pragma once
// A model over a real temporary index of a temporary home folder, with a Trash of its own
// (XDG_DATA_HOME points into the temporary folder), the fake indexing engine (the test says
// when a scan ends), background work on the thread pool, and file actions that record what
// would have reached the desktop; made the QML singletons AppModel and FileActions. Make it
// before the harness.

#include "app/model/tests/ModelFixture.h"
#include "app/model/tests/WriteAndIndex.h"
#include "app/views/Views.h"
#include "app/views/tests/RecordingFileActions.h"
#include "index/platform/MetadataReader.h"
#include "index/platform/tests/TreeFixture.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>

namespace ambrel::test {

struct TidyScreenFixture {
    QTemporaryDir directory;
    std::string home = directory.filePath("home").toStdString();
    std::string downloads = home + "/Downloads";
    std::string trashFiles = directory.filePath("data-home/Trash/files").toStdString();
    std::shared_ptr<IndexStore> store;
    ModelEnvironment environment;
    std::unique_ptr<AppModel> model;
    RecordingFileActions fileActions;
    QList<QUrl>& opened = fileActions.opened;
    QList<QList<QUrl>>& shown = fileActions.shown;

    TidyScreenFixture()
    {
        qputenv("XDG_DATA_HOME", directory.filePath("data-home").toLocal8Bit());
        for (const char* folder : {"/Downloads", "/Documents", "/Pictures"})
            makeFolder(home + folder);
        store = std::make_shared<IndexStore>(directory.filePath("index.sqlite").toStdString());
    }

    ~TidyScreenFixture()
    {
        Views::setServices({});
        environment.jobs->settle();
        model.reset();
        qunsetenv("XDG_DATA_HOME");
    }

    // Writes home/relative and indexes it as a scan would; `adjust` may change the record first.
    FileRecord add(const std::string& relative, const QByteArray& bytes,
        const std::function<void(FileRecord&)>& adjust = {})
    {
        return writeAndIndex(*store, home + "/" + relative, bytes.toStdString(), adjust);
    }

    // A photo taken (and last written) at `date`, with its pixel size.
    FileRecord addPhoto(const std::string& relative, const QByteArray& bytes, double date)
    {
        const std::string path = home + "/" + relative;
        if (!writeFile(path, bytes.toStdString()) || !setModified(path, date))
            qFatal("cannot write %s", path.c_str());
        auto record = MetadataReader::readFetchingValues(path);
        if (!record)
            qFatal("not indexable: %s", path.c_str());
        record->createdAt = date;
        // What reading the picture finds later.
        const QSize pixels = QImage::fromData(bytes).size();
        record->pixelWidth = pixels.width();
        record->pixelHeight = pixels.height();
        store->upsert({*record});
        MediaMetadata media;
        media.pixelWidth = record->pixelWidth;
        media.pixelHeight = record->pixelHeight;
        store->updateMedia({{path, record->modifiedAt, media}});
        return *record;
    }

    // A screenshot taken 40 days before the clock's now: an item of the old-screenshots card.
    FileRecord addOldScreenshot(const std::string& relative, const QColor& colour, int width)
    {
        return add(relative, picture(colour, width, width * 3 / 4, "PNG"), [&](FileRecord& r) {
            r.isScreenshot = true;
            r.addedAt.reset();
            r.createdAt.reset();
            r.modifiedAt = environment.scheduler->now() - 40 * 86400.0;
        });
    }

    // A photo of noise over a colour, large enough for the look-alike finder.
    static QByteArray picture(const QColor& colour, int width, int height, const char* format)
    {
        QImage image(width, height, QImage::Format_RGB32);
        QRandomGenerator random(static_cast<quint32>(colour.rgb()) ^ static_cast<quint32>(width));
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const int noise = static_cast<int>(random.bounded(40));
                image.setPixel(x, y,
                    qRgb(qMin(255, colour.red() + noise), qMin(255, colour.green() + noise),
                        qMin(255, colour.blue() + (x * 60) / width)));
            }
        }
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, format, 95);
        return bytes;
    }

    // The model over the index, showing a destination that asks for no analysis, and made the
    // QML singletons.
    AppModel& makeModel()
    {
        model = std::make_unique<AppModel>(store,
            IndexConfiguration({home}, IndexConfiguration::defaultExcludedFolderNames(), downloads),
            false, environment.make());
        model->setDestination(Destination::library().at(1)); // recents
        Views::setServices({model.get(), &fileActions});
        settle();
        return *model;
    }

    // The scan ended: the index is ready and the reports are stale.
    void finishScan()
    {
        model->handleIndexerEvent(Indexer::Event::scanFinished(0, 0));
        settle();
    }

    // Waits for the background work given so far and delivers its results, and theirs.
    bool settle()
    {
        bool done = true;
        for (int round = 0; round < 5; ++round) {
            done = environment.jobs->settle() && done;
            QCoreApplication::sendPostedEvents();
        }
        return done;
    }

    // The SHA-256 of a file's bytes; empty when it cannot be read.
    static QByteArray checksum(const std::string& path)
    {
        QFile file(QString::fromStdString(path));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    }

    static bool exists(const std::string& path)
    {
        return QFile::exists(QString::fromStdString(path));
    }

    // Whether a file of this name lies in the fixture's Trash.
    bool inTrash(const std::string& name) const { return exists(trashFiles + "/" + name); }
};

} // namespace ambrel::test
