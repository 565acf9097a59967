// What the writing box's view reports: one closure per user gesture, filled in by the view's owner (the writing box
// or the auto pop-up card).
#pragma once

#include "core/writing/WriteMode.h"
#include "core/writing/WriteScene.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace vantrop {

// The view calls the invokables of the same names; an empty closure does nothing, and so does a mode or scene
// whose raw value is unknown. Main thread only.
class WriteBoxActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the view's owner")
public:
    explicit WriteBoxActions(QObject* parent = nullptr) : QObject(parent) {}

    std::function<void()> submit;
    std::function<void()> copy;
    std::function<void()> close;
    std::function<void()> copyOriginal;
    std::function<void()> retry;
    std::function<void()> login;
    std::function<void(WriteMode)> setMode;
    std::function<void(WriteScene)> setScene;
    std::function<void()> expand;
    std::function<void()> analyze;
    std::function<void()> quickSave;
    std::function<void(QList<int>)> keep;
    std::function<void(int)> star;

    Q_INVOKABLE void doSubmit() { call(submit); }
    Q_INVOKABLE void doCopy() { call(copy); }
    Q_INVOKABLE void doClose() { call(close); }
    Q_INVOKABLE void doCopyOriginal() { call(copyOriginal); }
    Q_INVOKABLE void doRetry() { call(retry); }
    Q_INVOKABLE void doLogin() { call(login); }
    // Raw values: "fix", "natural", ...; "general", "email", ...
    Q_INVOKABLE void doSetMode(const QString& mode);
    Q_INVOKABLE void doSetScene(const QString& scene);
    Q_INVOKABLE void doExpand() { call(expand); }
    Q_INVOKABLE void doAnalyze() { call(analyze); }
    Q_INVOKABLE void doQuickSave() { call(quickSave); }
    // A list of change indexes (numbers); other entries are skipped.
    Q_INVOKABLE void doKeep(const QVariantList& changes);
    Q_INVOKABLE void doStar(int change);

private:
    static void call(const std::function<void()>& action)
    {
        if (action)
            action();
    }
};

} // namespace vantrop
