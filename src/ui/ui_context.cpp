#include "ui_context.h"
