#pragma once

#include "screen/config/configdocumenthost.h"

#include <QObject>
#include <QPointer>

class FglForm;

// A program window as the configuration documents reach it: form name, placeholder mark, start menu and
// colour strip of one FglForm. A child of its form, so it lives exactly as long as the form.
class FormConfigLink : public QObject, public ConfigDocumentForm
{
    Q_OBJECT

public:
    // The link of the form, created on first use; null for null.
    static ConfigDocumentForm *of(FglForm *form);

    QString formName() const override;
    bool isPlaceholder() const override;
    void setStartMenu(const QDomDocument &document) override;
    void showColorStrip(const QString &color) override;

private:
    explicit FormConfigLink(FglForm *form);

    QPointer<FglForm> m_form;
};
