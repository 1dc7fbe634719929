#pragma once
// A field of a value QML reads, by the name QML reads it by: a property of a typed row
// (a Q_GADGET) or, for the values still handed over as maps, a key. Invalid when there is none,
// as QML would read undefined.

#include <QMetaProperty>
#include <QVariant>
#include <QVariantMap>

namespace ambrel::test {

inline QVariant viewValue(const QVariant& value, const char* name)
{
    if (value.metaType() == QMetaType::fromType<QVariantMap>())
        return value.toMap().value(QString::fromLatin1(name));
    const QMetaObject* meta = value.metaType().metaObject();
    const int at = meta ? meta->indexOfProperty(name) : -1;
    return at < 0 ? QVariant() : meta->property(at).readOnGadget(value.constData());
}

} // namespace ambrel::test
