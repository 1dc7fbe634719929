/*
 * Loads an ONNX classifier from a folder and turns its raw output into tag observations. load
 * reads labels.txt first, turning each line into an identifier either from the text after a tab
 * (identifierFor) or by matching the image-tag lexicon (lexiconIdentifier), then reads model.onnx;
 * any failure gives nullptr. classify scales an RGB copy of the image into a 224×224 tensor, runs
 * the network and pairs each score with the label of the same index. It then turns logits into
 * probabilities when needed, sorts by confidence and keeps each identifier once.
 */
#include "extract/readers/ImageClassifier.h"

#include "core/ImageTagLexicon.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <opencv2/dnn.hpp>
#include <opencv2/imgproc.hpp>
#include <unordered_set>

namespace ambrel {

// Kept behind model_ so the header needs no OpenCV types; identifiers[i] names output score i.
struct OnnxImageClassifier::Model {
    cv::dnn::Net net;
    std::vector<std::string> identifiers;
};

std::string OnnxImageClassifier::identifierFor(std::string_view label)
{
    // Lower-case letters and digits; every run of anything else becomes one "_" between words.
    std::string identifier;
    // An underscore is written only before the next kept character and never first, so "
    // Tabby--Cat!" becomes "tabby_cat" with nothing leading or trailing.
    bool pendingSeparator = false;
    for (const char c : label) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes of 0x80 and above, such as the parts of multi-byte UTF-8 characters, count as word
        // characters, so non-ASCII letters are kept.
        if (std::isalnum(byte) || byte >= 0x80) {
            if (pendingSeparator && !identifier.empty())
                identifier.push_back('_');
            pendingSeparator = false;
            identifier.push_back(static_cast<char>(std::tolower(byte)));
        } else {
            pendingSeparator = true;
        }
    }
    return identifier;
}

std::string OnnxImageClassifier::lexiconIdentifier(std::string_view label)
{
    const std::string identifier = identifierFor(label);
    const auto& table = ImageTagLexicon::table();
    if (table.contains(identifier))
        return identifier;
    // Plural fallback: "cats" becomes "cat" when only the singular is in the lexicon.
    if (identifier.size() > 1 && identifier.back() == 's'
        && table.contains(std::string_view(identifier).substr(0, identifier.size() - 1)))
        return identifier.substr(0, identifier.size() - 1);
    // Walks the words from last to first. For "tabby_cat" it tries "cat", then "tabby"; after the
    // first word end becomes npos, which ends the loop. An empty identifier skips the loop.
    for (auto end = identifier.size(); end != std::string::npos && end > 0;) {
        const auto start = identifier.rfind('_', end - 1);
        const auto word = identifier.substr(start == std::string::npos ? 0 : start + 1,
            end - (start == std::string::npos ? 0 : start + 1));
        if (table.contains(word))
            return word;
        end = start;
    }
    return identifier;
}

std::unique_ptr<OnnxImageClassifier> OnnxImageClassifier::load(const std::string& folder)
{
    if (folder.empty())
        return nullptr;
    auto model = std::make_unique<Model>();
    std::ifstream labels(folder + "/labels.txt");
    if (!labels)
        return nullptr;
    // Line i gives the identifier for score i, so even a blank line pushes an entry; its empty
    // identifier is dropped later in classify.
    for (std::string line; std::getline(labels, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const auto tab = line.find('\t');
        model->identifiers.push_back(tab == std::string::npos
                ? lexiconIdentifier(line)
                : identifierFor(line.substr(tab + 1)));
    }
    // readNetFromONNX throws cv::Exception on a missing or malformed model, which is treated like
    // any other load failure.
    try {
        model->net = cv::dnn::readNetFromONNX(folder + "/model.onnx");
    } catch (const cv::Exception&) {
        return nullptr;
    }
    // Without labels no score could be named, so an empty labels file also fails.
    if (model->net.empty() || model->identifiers.empty())
        return nullptr;
    // The constructor is private, so make_unique cannot reach it.
    return std::unique_ptr<OnnxImageClassifier>(new OnnxImageClassifier(std::move(model)));
}

OnnxImageClassifier::OnnxImageClassifier(std::unique_ptr<Model> model)
    : model_(std::move(model))
{
}

OnnxImageClassifier::~OnnxImageClassifier() = default;

std::vector<ImageClassifier::Observation> OnnxImageClassifier::classify(const QImage& image)
{
    if (image.isNull())
        return {};
    // Format_RGB888 holds three bytes per pixel in R, G, B order, matching CV_8UC3.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    // The Mat wraps rgb's buffer without copying, so rgb must stay alive while pixels is used.
    // bytesPerLine is passed because Qt rows can be padded.
    const cv::Mat pixels(rgb.height(), rgb.width(), CV_8UC3, const_cast<uchar*>(rgb.constBits()),
        static_cast<size_t>(rgb.bytesPerLine()));
    std::vector<float> scores;
    try {
        // Scales bytes to 0…1 and resizes to 224×224 without cropping or swapping channels, giving
        // a 1×3×224×224 float tensor.
        const cv::Mat blob = cv::dnn::blobFromImage(
            pixels, 1.0 / 255, cv::Size(224, 224), cv::Scalar(), false, false, CV_32F);
        model_->net.setInput(blob);
        const cv::Mat output = model_->net.forward();
        // Flattens any output shape to one row so that index i lines up with label i.
        const cv::Mat flat = output.reshape(1, 1);
        scores.assign(flat.begin<float>(), flat.end<float>());
    } catch (const cv::Exception&) {
        return {};
    }
    // One score outside 0…1, or a NaN, marks the whole output as logits. Then every score goes
    // through the sigmoid: a logit of 2 becomes about 0.88.
    const bool logits = std::any_of(
        scores.begin(), scores.end(), [](float s) { return !(s >= 0.0f && s <= 1.0f); });
    std::vector<Observation> observations;
    std::unordered_set<std::string> seen;
    // Scores or labels beyond the shorter of the two lists are ignored.
    const std::size_t count = std::min(scores.size(), model_->identifiers.size());
    for (std::size_t i = 0; i < count; ++i) {
        float confidence = logits ? 1.0f / (1.0f + std::exp(-scores[i])) : scores[i];
        if (!std::isfinite(confidence))
            continue;
        observations.push_back({model_->identifiers[i], confidence});
    }
    // The stable sort keeps label order among equal confidences, so at a tie the de-duplication
    // below keeps the earlier label.
    std::stable_sort(observations.begin(), observations.end(),
        [](const Observation& a, const Observation& b) { return a.confidence > b.confidence; });
    // Two labels meaning the same identifier count once, with the higher confidence.
    std::erase_if(observations, [&](const Observation& o) {
        // After the sort, the first occurrence of an identifier is its most confident one. Later
        // occurrences and empty identifiers are removed.
        return o.identifier.empty() || !seen.insert(o.identifier).second;
    });
    return observations;
}

} // namespace ambrel
