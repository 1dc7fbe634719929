#pragma once
// ScreenFace: what every screen face of the AppModel for QML shares — the model it follows, set
// from QML (MainWindowModel { model: AppModel }), and the following itself. Setting a model
// disconnects the one before, connects the new one's signals as the face asks (followModel),
// lets the face work out what it shows (modelReplaced; with no model it shows nothing) and then
// sends modelChanged. Setting the same model again does nothing. Main thread only.

#include "app/model/AppModel.h"

#include <QObject>
#include <QPointer>

#include <vector>

namespace ambrel {

class ScreenFace : public QObject {
    Q_OBJECT
    Q_PROPERTY(ambrel::AppModel* model READ model WRITE setModel NOTIFY modelChanged)

public:
    AppModel* model() const { return model_; }
    void setModel(AppModel* model);

signals:
    void modelChanged();

protected:
    using ModelSignal = void (AppModel::*)();

    explicit ScreenFace(QObject* parent = nullptr);

    // Connects the model's signals to the face, with follow(); runs for each new model.
    virtual void followModel() { }
    // Works out what the face shows from the model, or from none, and sends the face's signals;
    // runs after every change of the model, once the new one is followed.
    virtual void modelReplaced() { }

    // Runs `slot` of the face (a function or a signal) after each of these signals of the model.
    template<typename Face>
    void follow(const std::vector<ModelSignal>& sources, void (Face::*slot)())
    {
        for (ModelSignal signal : sources)
            connect(model_.data(), signal, static_cast<Face*>(this), slot);
    }

    QPointer<AppModel> model_;
};

} // namespace ambrel
