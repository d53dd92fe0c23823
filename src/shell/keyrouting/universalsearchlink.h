#pragma once

// What the key filter uses of the universal search popup, which the main window owns.
namespace NYX::UniversalSearchLink {

// Shows the popup (created on first use).
void show();
// True while the popup exists and is visible.
bool isVisible();

} // namespace NYX::UniversalSearchLink
