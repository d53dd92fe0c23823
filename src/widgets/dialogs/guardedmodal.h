#pragma once

#include <QPointer>

#include <optional>
#include <type_traits>
#include <utility>

namespace NYX {

// A modal dialog or popup menu made on the heap and watched while its own event loop runs. A program may
// end during that loop (PROGRAMSTOP, a dropped connection) and delete its windows, and with them the
// dialog when it is their child: a dialog on the stack would then be deleted a second time when its scope
// ends. exec() gives no result when the dialog went meanwhile; the caller must then leave alone whatever
// the dialog was about, and check its own objects (a QPointer) before it goes on with them. A dialog that
// is still there is deleted with this object. GUI thread.
//
//     GuardedModal<QPrintDialog> dialog(&printer, this);
//     if (dialog.exec() == QDialog::Accepted)
//         ...
template<typename Modal>
class GuardedModal
{
public:
    // Takes over a dialog or menu made elsewhere (for example a widget's standard context menu).
    struct Adopt
    {
    };

    template<typename... Args>
    requires std::is_constructible_v<Modal, Args &&...>
    explicit GuardedModal(Args &&...args)
        : m_modal(new Modal(std::forward<Args>(args)...))
    {
    }

    GuardedModal(Adopt, Modal *modal)
        : m_modal(modal)
    {
    }

    ~GuardedModal() { delete m_modal.data(); }

    GuardedModal(const GuardedModal &) = delete;
    GuardedModal &operator=(const GuardedModal &) = delete;

    Modal *get() const { return m_modal.data(); }
    Modal *operator->() const { return m_modal.data(); }
    // False once the dialog has been deleted.
    explicit operator bool() const { return !m_modal.isNull(); }

    // The dialog's (or menu's) exec() with these arguments; nothing when the dialog is gone afterwards.
    template<typename... Args>
    auto exec(Args &&...args)
        -> std::optional<decltype(std::declval<Modal &>().exec(std::forward<Args>(args)...))>
    {
        if (!m_modal)
            return std::nullopt;
        auto result = m_modal->exec(std::forward<Args>(args)...);
        if (!m_modal)
            return std::nullopt;
        return result;
    }

private:
    QPointer<Modal> m_modal;
};

} // namespace NYX
