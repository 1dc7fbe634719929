#pragma once
// A PDF of the user's, opened for reading pages: Poppler reads the file through a quiet
// descriptor as it needs its parts, so the file's access time stays and a file of any size
// costs no more memory than the pages read from it.

#include "index/platform/QuietFile.h"

#include <QFile>
#include <memory>
#include <poppler-qt6.h>
#include <string>

namespace ambrel {

class PdfDocument {
public:
    explicit PdfDocument(const std::string& path);
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    // The opened document, or null when the file is not a PDF Poppler can read or is locked
    // (a locked document has no readable page tree: asking it for its pages would crash).
    Poppler::Document* document() const { return document_.get(); }

private:
    QuietFile file_;
    QFile device_;
    std::unique_ptr<Poppler::Document> document_;
};

} // namespace ambrel
