/*
 * The model setter drops every connection from the old model to this face before following the new
 * one.
 */
#include "app/model/ScreenFace.h"

namespace ambrel {

ScreenFace::ScreenFace(QObject* parent)
    : QObject(parent)
{
}

void ScreenFace::setModel(AppModel* model)
{
    if (model_ == model)
        return;
    if (model_)
        disconnect(model_, nullptr, this, nullptr);
    model_ = model;
    if (model_)
        followModel();
    modelReplaced();
    emit modelChanged();
}

} // namespace ambrel
