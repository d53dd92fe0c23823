#pragma once

#include "widgets/formwindowinfo.h"
#include "widgets/screencontrollerinfo.h"

#include <QPointer>
#include <QWidget>

// A program's screen controller as the column settings read it.
class FakeScreenController : public QObject, public ScreenControllerInfo
{
public:
    QString companyValue;
    QString databaseValue;
    QString moduleContextValue;

    QString company() const override { return companyValue; }
    QString database() const override { return databaseValue; }
    QString moduleContext() const override { return moduleContextValue; }
};

// A 4GL form window as the field creators and the column settings read it. It carries the accessible
// name "FGLFORM" like the real form window.
class FakeForm : public QWidget, public FormWindowInfo
{
public:
    explicit FakeForm(const QString &formName = QStringLiteral("kunde"), QWidget *parent = nullptr);

    QString key;
    QString name;
    bool inContainer = false;
    bool tabHosted = false;
    QPointer<FakeScreenController> controller;

    QString settingsKey() const override { return key; }
    QString formName() const override { return name; }
    bool isInContainer() const override { return inContainer; }
    bool isTabHosted() const override { return tabHosted; }
    const ScreenControllerInfo *screenController() const override { return controller.data(); }
};
