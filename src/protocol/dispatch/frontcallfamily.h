#pragma once

class FrontcallRegistry;

// One family of INTERNAL frontcalls (window and form, settings, editors, documents, combo boxes,
// progress...). A family is owned by the dispatcher of one connection, so it may keep state of that
// connection; it enters its functions into the registry once, when it is added.
class FrontcallFamily
{
public:
    virtual ~FrontcallFamily() = default;
    virtual void registerFunctions(FrontcallRegistry &registry) = 0;
};
