/*
 * Sends a BusValue over the bus as one structure of name, type and data, reads it back in the same
 * order, and registers these types and the byte-array lists with the Qt D-Bus type system.
 */
#include "service/bus_value.h"

#include <QDBusMetaType>

namespace tarn {

QDBusArgument& operator<<(QDBusArgument& argument, const BusValue& value) {
    argument.beginStructure();
    argument << value.name << value.type << value.data;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, BusValue& value) {
    argument.beginStructure();
    argument >> value.name >> value.type >> value.data;
    argument.endStructure();
    return argument;
}

void registerBusTypes() {
    qDBusRegisterMetaType<BusValue>();
    qDBusRegisterMetaType<QList<BusValue>>();
    qDBusRegisterMetaType<QList<QByteArray>>();
}

}  // namespace tarn
