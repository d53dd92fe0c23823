#pragma once

class QWidget;

namespace FormFieldLookup {

// Whether the field is on screen as far as the dialog is concerned: it and every widget up to its window
// are shown, where a folder page counts as shown even while another page of its folder is up (the
// cursor going there brings its page up). The window itself must be visible.
bool isShownOnItsPage(const QWidget *field);

} // namespace FormFieldLookup
