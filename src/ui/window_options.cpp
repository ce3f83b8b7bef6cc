/*
 * Stores a positive command-line window size and marks it as given.
 */
#include "window_options.h"

void WindowOptions::setSize(int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    s_width = width;
    s_height = height;
    s_sizeGiven = true;
}
