// Components of forms built in code: each is created with its component name as objectName,
// so tests and screenshots find it with findChild.
#pragma once

#include <QObject>
#include <QWidget>
#include <type_traits>

// A widget parent keeps widgets inside it; other components (actions, timers) only need an
// owner. Layouts may re-parent widgets later without changing the name.
template <typename T>
T* makeChild(QObject* parent, const char* name) {
    T* child;
    if constexpr (std::is_base_of_v<QWidget, T>)
        child = new T(qobject_cast<QWidget*>(parent));
    else
        child = new T(parent);
    child->setObjectName(QString::fromLatin1(name));
    return child;
}
