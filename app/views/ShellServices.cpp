#include "app/views/ShellServices.h"

namespace ambrel::ShellServices {

namespace {

ShellModel*& current()
{
    static ShellModel* shell = nullptr;
    return shell;
}

} // namespace

void setShell(ShellModel* shell)
{
    current() = shell;
}

ShellModel* shell()
{
    return current();
}

} // namespace ambrel::ShellServices
