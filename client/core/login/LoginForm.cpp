#include "client/core/login/LoginForm.h"
