#pragma once
// Collects the warnings printed while a screen lives, so that a test fails on
// any of them: binding errors, missing types, loops, unreadable pictures.

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace QmlWarnings {

enum class Scope {
    qml,        ///< messages and categories that name QML
    qmlOrQuick, ///< those, and the Qt Quick categories (images, scene graph)
    all,        ///< every warning
};

namespace detail {
inline QStringList g_collected;
inline QtMessageHandler g_previous = nullptr;
inline Scope g_scope = Scope::qml;

inline void record(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg || type == QtCriticalMsg) {
        const QString category = QString::fromLatin1(context.category ? context.category : "");
        const bool qml = message.contains(QLatin1String("qml"), Qt::CaseInsensitive)
            || category.contains(QLatin1String("qml"), Qt::CaseInsensitive);
        const bool quick = category.contains(QLatin1String("quick"), Qt::CaseInsensitive);
        if (g_scope == Scope::all || qml || (g_scope == Scope::qmlOrQuick && quick))
            g_collected << message;
    }
    if (g_previous)
        g_previous(type, context, message);
}
} // namespace detail

/// Starts collecting (once per test program, in initTestCase()).
inline void install(Scope scope)
{
    detail::g_scope = scope;
    detail::g_previous = qInstallMessageHandler(detail::record);
}

/// What was collected since the last clear().
inline QStringList &collected() { return detail::g_collected; }
inline void clear() { detail::g_collected.clear(); }
inline QString text() { return detail::g_collected.join(QLatin1Char('\n')); }

} // namespace QmlWarnings
