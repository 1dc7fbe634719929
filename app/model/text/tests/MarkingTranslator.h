#pragma once
// A string table that answers every lookup with the key in brackets ("[%lld files]"), so a
// test sees which texts are looked up, that the inserted values land in the looked-up text, and
// which texts stay unchanged in every language.
#include <QCoreApplication>
#include <QTranslator>

namespace ambrel::test {

class MarkingTranslator : public QTranslator {
public:
    MarkingTranslator() { QCoreApplication::installTranslator(this); }
    ~MarkingTranslator() override { QCoreApplication::removeTranslator(this); }

    bool isEmpty() const override { return false; }

    QString translate(
        const char*, const char* sourceText, const char* = nullptr, int = -1) const override
    {
        return QLatin1Char('[') + QString::fromUtf8(sourceText) + QLatin1Char(']');
    }
};

} // namespace ambrel::test
