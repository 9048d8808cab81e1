#version 330 core
// Shadow pass: the depth buffer is the only result, so there is nothing to write.

void main()
{
}
