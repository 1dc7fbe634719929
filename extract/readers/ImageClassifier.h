#pragma once
// Labels what an image shows. The interface is what text extraction needs; OnnxImageClassifier
// runs a model the user installs (none ships, so by default there is no classifier and no tags).

#include <QImage>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ambrel {

class ImageClassifier {
public:
    struct Observation {
        std::string identifier;
        float confidence = 0; // 0 to 1
    };

    virtual ~ImageClassifier() = default;
    // Observations with the most confident first; empty when nothing can be said.
    virtual std::vector<Observation> classify(const QImage& image) = 0;
};

// A classifier over an ONNX model run by OpenCV's DNN module. Its folder holds `model.onnx`,
// which takes a 1×3×224×224 RGB tensor scaled to 0…1 and gives one score per label (a
// probability, or a logit when any score lies outside 0…1), and `labels.txt`, one label per
// line in output order, optionally followed by a tab and the image-tag identifier it means
// (otherwise lexiconIdentifier decides).
class OnnxImageClassifier final : public ImageClassifier {
public:
    // Loads the model and its labels; nullptr when either is missing or unreadable.
    static std::unique_ptr<OnnxImageClassifier> load(const std::string& folder);
    // A classifier label in the image-tag form: lower case, words joined by "_".
    static std::string identifierFor(std::string_view label);
    // The image-tag lexicon's identifier a label means: its own form when the lexicon knows it,
    // else the form without a plural "s", else its last word the lexicon knows ("Tabby cat"
    // is "cat"); a label the lexicon does not know keeps its own form.
    static std::string lexiconIdentifier(std::string_view label);

    ~OnnxImageClassifier() override;
    std::vector<Observation> classify(const QImage& image) override;

private:
    struct Model;
    explicit OnnxImageClassifier(std::unique_ptr<Model> model);
    std::unique_ptr<Model> model_;
};

} // namespace ambrel
