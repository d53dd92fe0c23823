#pragma once

#include "protocol/dispatch/frontcallregistry.h"
#include "protocol/xml/xmlnode.h"

#include <memory>
#include <vector>

class DispatchHost;
class FrontcallFamily;

// The FRONTCALL command of the dispatcher: reads module, name, EXPECT and parameters, runs the function
// of the module "INTERNAL" by name and, when the program expects a reply, sends the function's values
// back at once as one line. Frontcalls of other modules and unknown names run nothing and get a reply
// without values. Runs on the protocol worker thread.
class FrontcallDispatcher
{
public:
    explicit FrontcallDispatcher(DispatchHost &host);
    ~FrontcallDispatcher();

    // Takes over the family and registers its functions.
    void addFamily(std::unique_ptr<FrontcallFamily> family);
    FrontcallRegistry &registry() { return m_registry; }

    void dispatch(const XmlElement &frontcall);

private:
    DispatchHost &m_host;
    FrontcallRegistry m_registry;
    std::vector<std::unique_ptr<FrontcallFamily>> m_families;
};
