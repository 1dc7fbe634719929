#pragma once
// The library screens' QML types over the model's classes, registered from here so the model
// stays free of QtQml: each screen makes its own over the AppModel.
//
//   HomeScreenModel { id: home; model: AppModel }
//   DownloadsScreenModel { model: AppModel }
//   CollectionsSectionModel { model: AppModel }

#include "app/model/CollectionsSectionModel.h"
#include "app/model/DownloadsScreenModel.h"
#include "app/model/HomeScreenModel.h"

#include <QObject>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

namespace ambrel {

// Known to QML as the base of the three, so that a binding that hands one on keeps its type.
struct LibraryScreenModelForeign {
    Q_GADGET
    QML_FOREIGN(ambrel::LibraryScreenModel)
    QML_ANONYMOUS
};

struct HomeScreenModelForeign {
    Q_GADGET
    QML_FOREIGN(ambrel::HomeScreenModel)
    QML_NAMED_ELEMENT(HomeScreenModel)
};

struct DownloadsScreenModelForeign {
    Q_GADGET
    QML_FOREIGN(ambrel::DownloadsScreenModel)
    QML_NAMED_ELEMENT(DownloadsScreenModel)
};

struct CollectionsSectionModelForeign {
    Q_GADGET
    QML_FOREIGN(ambrel::CollectionsSectionModel)
    QML_NAMED_ELEMENT(CollectionsSectionModel)
};

} // namespace ambrel
