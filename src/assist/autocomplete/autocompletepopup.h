#pragma once

#include "assist/autocomplete/autocompleteitem.h"
#include "forms/eventfilter/suggestionpopup.h"
#include "widgets/controllerpointer.h"

#include <QFrame>
#include <QJsonObject>
#include <QPointer>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QTimer;
class QVBoxLayout;
class AssistController;
class AutocompleteKeyRouter;

// The proposals under one field: 300 ms after the user stops typing (two characters at least) the text
// goes to the field's 4GL program, on that program's connection, as a background request "autocomplete"
// for the popup's table, and the records of the answer (at most ten) are listed below the field. The popup
// never takes the activation, so typed keys stay with the field and its type-ahead. While the list is shown
// and its field has the focus, the keys that choose in it (Up, Down, Return, Enter, Escape) come to it
// before any window sees them (AutocompleteKeyRouter); Tab and typed characters reach it through its event
// filter on the field. A typed character hides the list, and Return or Enter choose only from the list of
// the field's current text, so a list of an earlier text is never taken over what the user typed since.
// The list goes when its field loses the focus, and the answer awaited for the field is then dropped.
// Choosing a record writes its text into the field and emits itemSelected. Typed text reaches the log only
// with the key trace (NYX_KEYTRACE). GUI thread.
class AutocompletePopup : public QFrame, public SuggestionPopup
{
    Q_OBJECT

public:
    static constexpr int minimumCharacters = 2;
    static constexpr int debounceMs = 300;
    static constexpr int maximumResults = 10;
    static constexpr int focusLossHideMs = 50;
    static constexpr int minimumPopupWidth = 250;
    static constexpr int minimumFieldWidth = 200;
    static constexpr int listExtraHeight = 8;

    explicit AutocompletePopup(QWidget *parent = nullptr);
    ~AutocompletePopup() override;

    void attachToField(QLineEdit *field, const QString &tableName, AssistController *screenHandler);
    void detachFromField();

    QString tableName() const { return m_tableName; }
    QLineEdit *field() const;
    QString pendingRequestId() const { return m_pendingRequestId; }
    QListWidget *list() const { return m_list; }
    bool shownForResults() const { return m_shownForResults; }

    // Moves the current row by step when the new row lies in the list (no wrap-around).
    void moveSelection(int step);

    // Whether the shown list takes a key that chooses in it (choosesInList): Escape, Up and Down always,
    // Return and Enter when a row is current and the list answers the field's text as it stands.
    bool takesKey(int key) const;
    // Runs one such key on the list: Escape closes it, Up and Down move, Return and Enter choose.
    void chooseWithKey(int key);

    // The visible popup among the application's top-level windows, or null.
    static AutocompletePopup *visiblePopup();
    // The keys that choose in a visible list (Up, Down, Return, Enter, Escape).
    static bool choosesInList(int key);

Q_SIGNALS:
    void itemSelected(const AutocompleteItem &item);

public Q_SLOTS:
    // controller: the program whose connection carried the answer; only the field's own program counts.
    void handleResponse(const QString &requestId, bool success, const QJsonObject &data,
                        QObject *controller = nullptr);
    void onTextChanged(const QString &text);
    void onDebounceTimeout();
    void onItemClicked(QListWidgetItem *item);
    void onItemDoubleClicked(QListWidgetItem *item);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void requestSuggestions(const QString &text);
    // Forgets the awaited answer (a late one is then ignored) and drops its entry on the channel.
    void dropPendingRequest();
    void showRecords(const QJsonArray &records);
    void placeUnderField();
    void chooseCurrent();
    void closeToField();
    // The list shows the answer for the field's text as it stands (trimmed).
    bool listFitsFieldText() const;
    bool fieldKeyPress(QKeyEvent *key);
    void applyStyle();

    QVBoxLayout *m_layout = nullptr;
    QLabel *m_label = nullptr;
    QListWidget *m_list = nullptr;
    QPointer<QLineEdit> m_field;
    ControllerPointer<AssistController> m_screenHandler;
    QString m_tableName;
    QString m_pendingRequestId;
    QString m_lastSearchText;
    QString m_pendingSearchText; // the text of the pending request
    QString m_listSearchText;    // the text whose answer the list shows
    bool m_shownForResults = false;
    QTimer *m_debounceTimer = nullptr;
    AutocompleteKeyRouter *m_keyRouter = nullptr;
};
