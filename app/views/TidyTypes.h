#pragma once
// The tidy screens' QML types over the model's classes, registered from here so the model stays
// free of QtQml; each screen makes its own over the AppModel:
//
//   CleanupOverviewModel { id: overview; model: AppModel }
//   CleanupReviewModel { model: AppModel; kind: "screenshots" }
//   DuplicatesScreenModel { model: AppModel }

#include "app/model/tidy/CleanupOverviewModel.h"
#include "app/model/tidy/CleanupReviewModel.h"
#include "app/model/tidy/DuplicatesScreenModel.h"

#include <QObject>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

namespace ambrel {

struct TidyScreenModelForeign {
    Q_GADGET
    QML_FOREIGN(ambrel::TidyScreenModel)
    QML_ANONYMOUS
};

struct CleanupOverviewModelForeign {
    Q_GADGET
    QML_FOREIGN(ambrel::CleanupOverviewModel)
    QML_NAMED_ELEMENT(CleanupOverviewModel)
};

struct CleanupReviewModelForeign {
    Q_GADGET
    QML_FOREIGN(ambrel::CleanupReviewModel)
    QML_NAMED_ELEMENT(CleanupReviewModel)
};

struct DuplicateGroupListModelForeign {
    Q_GADGET
    QML_FOREIGN(ambrel::DuplicateGroupListModel)
    QML_ANONYMOUS
};

struct DuplicatesScreenModelForeign {
    Q_GADGET
    QML_FOREIGN(ambrel::DuplicatesScreenModel)
    QML_NAMED_ELEMENT(DuplicatesScreenModel)
};

} // namespace ambrel
