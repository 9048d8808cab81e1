# Sources of the assets subsystem: shader and texture loading, the mesh cache and the mesh storage.
list(APPEND QUORVEL_SOURCES
    sourcefiles/assets/Arena.cpp
    sourcefiles/assets/AssetLoader.cpp
    sourcefiles/assets/ImageHeader.cpp
    sourcefiles/assets/LevelImportLibrary.cpp
    sourcefiles/assets/MeshInfo.cpp
    sourcefiles/assets/MeshCache.cpp
    sourcefiles/assets/MeshStorage.cpp
    sourcefiles/assets/MipChain.cpp
    sourcefiles/assets/ProgramCache.cpp
    sourcefiles/assets/TextureImage.cpp
    sourcefiles/assets/TexturePreload.cpp
)
