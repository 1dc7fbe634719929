#pragma once
// LibraryScreenModel: the common part of the library screens' faces of the AppModel for QML
// (HomeScreenModel, DownloadsScreenModel, CollectionsSectionModel): the model signals after which
// a screen works out its content again, the one `changed` signal sent when what it shows
// changed, and navigation, which writes the model's destination. Main thread only.

#include "app/model/Destination.h"
#include "app/model/ScreenFace.h"
#include "app/model/library/AdaptiveGrid.h"

#include <QObject>

#include <vector>

namespace ambrel {

class LibraryScreenModel : public ScreenFace {
    Q_OBJECT
    // The link of the screen's shelves.
    Q_PROPERTY(QString showAllTitle READ showAllTitle CONSTANT)

public:
    static QString showAllTitle();
    // The columns of a tile grid in that width.
    Q_INVOKABLE ambrel::AdaptiveGrid grid(
        double available, double minimum, double maximum, double spacing) const;

signals:
    // What the screen shows changed.
    void changed();

protected:
    explicit LibraryScreenModel(QObject* parent = nullptr);

    // The model's signals after which the screen's content is computed again.
    virtual std::vector<ModelSignal> sources() const = 0;
    // Computes the content from the model (none: empty content); true when it changed.
    virtual bool refresh() = 0;
    // Makes the destination current, which loads its screen.
    void go(const Destination& destination);

private:
    void followModel() override { follow(sources(), &LibraryScreenModel::update); }
    void modelReplaced() override { update(); }
    void update();
};

} // namespace ambrel
