#pragma once

/** One fragment voice of the cloud. Idle while age >= length. */
struct NimbGrain
{
    double position = 0.0; // read index into the capture ring, advanced by 1 per sample
    int age = 0;
    int length = 0;
    float gain = 1.0f;
    float shape = 0.5f;    // window shape, 0.5 = plain Hann
    bool gainOnLeft = false;
};
