/*
 * Declares bytes with their count, as sizeof cannot measure an extern array of unknown length.
 */
#pragma once

extern const unsigned char kLogoBmp[];
extern const unsigned long kLogoBmpSize;
