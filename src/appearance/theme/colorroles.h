#pragma once

#include <QColor>

// The colour roles the client paints with outside the Qt palette. Each reads the dark flag (themeflag.h)
// at every call and answers for the theme in force; a component that keeps a colour asks again after
// ThemeManager::themeChanged. GUI thread only.

QColor
windowBackgroundColor(); // window and page backgrounds: main window, dialogs, forms, status bar, web pages
QColor headerBackgroundColor();        // header and footer bars
QColor borderColor();                  // thin borders and grid lines
QColor focusColor();                   // the focus colour of the assistant page
QColor brandAccentColor();             // header bars, selected tabs, active window border, branding text
QColor cancelAccentColor();            // border and icon tint of cancel-kind buttons
QColor cancelButtonBackgroundColor();  // cancel-kind button background
QColor cancelButtonFocusColor();       // cancel-kind button background with focus
QColor cancelButtonHoverColor();       // cancel-kind button background under the mouse
QColor neutralAccentColor();           // border and icon tint of neutral buttons
QColor neutralButtonBackgroundColor(); // neutral button background
QColor neutralButtonFocusColor();      // neutral button background with focus
QColor neutralButtonHoverColor();      // neutral button background under the mouse
QColor confirmAccentColor();           // border and icon tint of confirm-kind buttons
QColor confirmButtonBackgroundColor(); // confirm-kind button background
QColor confirmButtonFocusColor();      // confirm-kind button background with focus
QColor confirmButtonHoverColor();      // confirm-kind button background under the mouse
QColor confirmAccentLightColor();      // a lighter confirm accent
QColor textColor();                    // ordinary text, ring-menu title
QColor mutedTextColor();               // secondary text (footers, branding line, about box)
QColor linkColor();                    // link text
QColor warningColor();                 // warning text, Gantt markers
QColor inputBackgroundColor();         // input field background
QColor selectionBackgroundColor();     // selected item and focused field background
QColor selectionTextColor();           // text on a selected item
QColor textSelectionBackgroundColor(); // text selection inside a coloured input
QColor hoverBackgroundColor();         // item under the mouse
QColor alternateRowBackgroundColor();  // alternate list rows
QColor highlightBlueColor();           // blue accent of the assistant page
QColor mdiAreaBackgroundColor();       // background of a module container's window area
QColor titleBarColor();                // active title bar of a sub-window
QColor inactiveTitleBarColor();        // inactive title bar of a sub-window
QColor titleBarTextColor();            // active title bar text, selected tab text
QColor inactiveTitleBarTextColor();    // inactive title bar text
QColor tabSelectedBackgroundColor();   // selected tab of the login panel
QColor tabHoverBackgroundColor();      // tab under the mouse
QColor tabBackgroundColor();           // unselected tab
QColor tabBorderColor();               // tab border
QColor tabTextColor();                 // unselected tab text
QColor ganttBackgroundColor();         // Gantt board background
QColor progressBorderColor();          // border of progress bars
QColor progressColor();                // progress bar chunk and busy indicator
QColor errorHighlightColor();          // blinking background of a status-line error
QColor errorTextColor();               // text of a status-line error
QColor attributeBlueColor();           // 4GL attribute blue
QColor attributeCyanColor();           // 4GL attribute cyan
QColor attributeGreenColor();          // 4GL attribute green
QColor attributeMagentaColor();        // 4GL attribute magenta
QColor attributeRedColor();            // 4GL attribute red
QColor attributeWhiteColor();          // 4GL attribute white
QColor attributeYellowColor();         // 4GL attribute yellow

// Module colours, the same in both themes.
QColor agencyModuleColor();     // agency and commission
QColor purchaseModuleColor();   // purchasing and warehouse
QColor financeModuleColor();    // finance and accounting
QColor productionModuleColor(); // production
QColor personnelModuleColor();  // personnel
QColor reportModuleColor();     // reports and statistics
QColor interfaceModuleColor();  // interfaces, import and export
QColor masterDataModuleColor(); // master data
QColor systemModuleColor();     // system and settings
QColor salesModuleColor();      // sales and orders
