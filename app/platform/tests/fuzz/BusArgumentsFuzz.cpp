// Any program of the session can call the actions on the bus with any arguments: Find(text,
// limit), Search(text) and a later launch's Activate(arguments). Whatever they are, a limit out
// of range and a text longer than the bound are refused, what Find returns stays within its
// limit, and the arguments of Activate only ever show the window or toggle the panel.
//
// Input: four bytes of limit, then NUL-separated texts: the search text, then the arguments.
#include "app/model/shell/AmbrelActions.h"
#include "app/model/shell/ShellLaunch.h"
#include "app/model/tests/fuzz/FuzzApplication.h"
#include "index/store/IndexStore.h"
#include "index/store/tests/StoreFixture.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

struct Library {
    QTemporaryDir folder;
    ambrel::IndexStore store {folder.filePath("index.sqlite").toStdString()};

    Library()
    {
        std::vector<ambrel::FileRecord> records;
        for (const char* path : {"/home/ann/Downloads/report.pdf", "/home/ann/Documents/plan.docx",
                 "/home/ann/Pictures/holiday.jpg", "/home/ann/Downloads/setup.zip",
                 "/home/ann/Documents/invoice 2023.pdf"})
            records.push_back(ambrel::test::makeRecord(path));
        store.upsert(records);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace ambrel;
    test::keepFuzzApplication();
    static Library library;
    if (size < 4)
        return 0;
    std::int32_t limit = 0;
    std::memcpy(&limit, data, sizeof limit);
    // The bus carries texts as UTF-8 it has checked; the service receives them decoded.
    const QByteArray rest(reinterpret_cast<const char*>(data) + 4, qsizetype(size - 4));
    const QList<QByteArray> parts = rest.split('\0');
    const QString text = QString::fromUtf8(parts.front());
    QStringList arguments;
    for (qsizetype i = 1; i < parts.size(); ++i)
        arguments << QString::fromUtf8(parts[i]);

    bool textRefused = false;
    try {
        AmbrelActions::checkText(text);
    } catch (const AmbrelActions::Failure& failure) {
        textRefused = true;
        if (failure.kind() != AmbrelActions::Failure::Kind::textTooLong)
            std::abort();
    }
    if (textRefused != (text.toUcs4().size() > AmbrelActions::maximumTextLength))
        std::abort();

    try {
        const auto files
            = AmbrelActions::findFiles(library.store, text.toStdString(), limit, 1'700'000'000);
        if (limit < AmbrelActions::minimumLimit || limit > AmbrelActions::maximumLimit
            || textRefused || files.size() > std::size_t(limit))
            std::abort();
    } catch (const AmbrelActions::Failure& failure) {
        const bool limitBad
            = limit < AmbrelActions::minimumLimit || limit > AmbrelActions::maximumLimit;
        if (failure.kind() == AmbrelActions::Failure::Kind::invalidLimit ? !limitBad : !textRefused)
            std::abort();
    }

    const Activation activation = activationFor(arguments);
    if (activation != Activation::showMainWindow && activation != Activation::toggleQuickSearch)
        std::abort();
    return 0;
}
