#pragma once

#include <QString>

// A new id for an AI request: "nyx5-" and 32 lower-case hexadecimal digits of a random UUID.
QString newAiRequestId();
