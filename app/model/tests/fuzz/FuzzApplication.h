#pragma once
// The Qt application object a fuzz target needs (settings files, the bus's types, key
// sequences): made for the first input and kept for the process.

#include <QCoreApplication>

namespace ambrel::test {

template<typename Application = QCoreApplication> void keepFuzzApplication()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static Application application(argc, argv);
}

} // namespace ambrel::test
