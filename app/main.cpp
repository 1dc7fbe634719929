#include "app/AmbrelApp.h"

int main(int argc, char** argv)
{
    return ambrel::runAmbrel(argc, argv);
}
