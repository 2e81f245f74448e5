#pragma once

#include <QByteArray>
#include <QDBusArgument>
#include <QList>
#include <QMetaType>

namespace tarn {

// One value of a key as it crosses the bus: names and data as bytes, since a hive keeps them
// as bytes and a bus string must be valid UTF-8.
struct BusValue {
    QByteArray name;
    int type = 0;
    QByteArray data;
};

QDBusArgument& operator<<(QDBusArgument& argument, const BusValue& value);
const QDBusArgument& operator>>(const QDBusArgument& argument, BusValue& value);

// Makes the types of the service's calls known to the bus library; once per process.
void registerBusTypes();

}  // namespace tarn

Q_DECLARE_METATYPE(tarn::BusValue)
