#pragma once

// Prepares this process for web views before the application object exists: Qt WebEngine wants shared
// OpenGL contexts, and Chromium refuses its sandbox when the tests run as root
// (QTWEBENGINE_DISABLE_SANDBOX). Use it to initialise a namespace-scope constant of the test, so that it
// runs before main. Returns true.
bool prepareWebEngineForTests();
