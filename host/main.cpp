#include "host/AppConfig.h"

int main() {
    return parlevo::host::AppConfig::builtIn().productName.isEmpty() ? 1 : 0;
}
