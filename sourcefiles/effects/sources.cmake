# Sources of the effects subsystem.
list(APPEND QUORVEL_SOURCES
    sourcefiles/effects/BulletDebugDrawer_DeprecatedOpenGL.cpp
    sourcefiles/effects/EffectProgram.cpp
    sourcefiles/effects/Hud.cpp
    sourcefiles/effects/ParticleSystem.cpp
    sourcefiles/effects/PostProcessing.cpp
    sourcefiles/effects/ShadowMap.cpp
    sourcefiles/effects/TextRenderer.cpp
)
