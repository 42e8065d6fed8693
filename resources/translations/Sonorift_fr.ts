<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>AppleMusicTokenManager</name>
    <message>
        <source>No answer within %1 s</source>
        <translation>Aucune réponse en %1 s</translation>
    </message>
</context>
<context>
    <name>CustomTitleBar</name>
    <message>
        <source>About</source>
        <translation>À propos</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Langue</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Aide</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>Assistance</translation>
    </message>
    <message>
        <source>Language Changed</source>
        <translation>Langue modifiée</translation>
    </message>
    <message>
        <source>Language has been changed.

The application will restart now.</source>
        <translation>La langue a été modifiée.

L&apos;application va maintenant redémarrer.</translation>
    </message>
    <message>
        <source>Change Language</source>
        <translation>Changer de langue</translation>
    </message>
    <message>
        <source>The new language takes effect after a restart, which stops the %1 downloads in progress.

Restart now?</source>
        <translation>La nouvelle langue s&apos;applique après un redémarrage, qui arrête les %1 téléchargements en cours.

Redémarrer maintenant ?</translation>
    </message>
</context>
<context>
    <name>FormatDialog</name>
    <message>
        <source>Output Settings</source>
        <translation>Réglages de sortie</translation>
    </message>
    <message>
        <source>🎵 Output Format</source>
        <translation>🎵 Format de sortie</translation>
    </message>
    <message>
        <source>Audio Format</source>
        <translation>Format audio</translation>
    </message>
    <message>
        <source>Most compatible</source>
        <translation>Le plus compatible</translation>
    </message>
    <message>
        <source>Lossless quality</source>
        <translation>Qualité sans perte</translation>
    </message>
    <message>
        <source>Apple devices</source>
        <translation>Appareils Apple</translation>
    </message>
    <message>
        <source>iTunes format</source>
        <translation>Format iTunes</translation>
    </message>
    <message>
        <source>Uncompressed</source>
        <translation>Non compressé</translation>
    </message>
    <message>
        <source>Quality:</source>
        <translation>Qualité&#xa0;:</translation>
    </message>
    <message>
        <source>Best (320 kbps)</source>
        <translation>Optimale (320 kbps)</translation>
    </message>
    <message>
        <source>High (256 kbps)</source>
        <translation>Élevée (256 kbps)</translation>
    </message>
    <message>
        <source>Medium (192 kbps)</source>
        <translation>Bonne (192 kbps)</translation>
    </message>
    <message>
        <source>Standard (128 kbps)</source>
        <translation>Standard (128 kbps)</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Démarrer</translation>
    </message>
</context>
<context>
    <name>LinkManager</name>
    <message>
        <source>配置错误</source>
        <translation>Erreur de configuration</translation>
    </message>
    <message>
        <source>无法加载页面链接。

请联系技术支持或重新安装软件。</source>
        <translation>Impossible de charger le lien de la page.

Contactez l&apos;assistance technique ou réinstallez le logiciel.</translation>
    </message>
    <message>
        <source>无法打开浏览器</source>
        <translation>Impossible d&apos;ouvrir le navigateur</translation>
    </message>
    <message>
        <source>无法打开默认浏览器。

请手动复制链接访问：
%1</source>
        <translation>Impossible d&apos;ouvrir le navigateur par défaut.

Copiez ce lien et ouvrez-le vous-même :
%1</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Paste Apple music link(s) here...</source>
        <translation>Collez ici vos liens Apple Music...</translation>
    </message>
    <message>
        <source>Select output folder...</source>
        <translation>Choisir le dossier de sortie...</translation>
    </message>
    <message>
        <source>About Sonorift</source>
        <translation>À propos de Sonorift</translation>
    </message>
    <message>
        <source>No conversion task

Add some music URLs starting from the music page</source>
        <translation>Aucune conversion en cours

Ajoutez des liens musicaux depuis la page Musique</translation>
    </message>
    <message>
        <source>Quillon - Apple Music Converter</source>
        <translation>Quillon - Convertisseur Apple Music</translation>
    </message>
    <message>
        <source>  🎵  Music</source>
        <translation>  🎵  Musique</translation>
    </message>
    <message>
        <source>  🔄  Converting</source>
        <translation>  🔄  En cours</translation>
    </message>
    <message>
        <source>  ✅  Converted</source>
        <translation>  ✅  Terminés</translation>
    </message>
    <message>
        <source>  ⚙️  Settings</source>
        <translation>  ⚙️  Réglages</translation>
    </message>
    <message>
        <source>Apple Music Converter</source>
        <translation>Convertisseur Apple Music</translation>
    </message>
    <message>
        <source>Seamlessly Download &amp; Convert Apple Music: Songs, Albums, Playlists to MP3 and More!</source>
        <translation>Téléchargez et convertissez titres, albums et playlists Apple Music en MP3 et plus !</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>Parcourir</translation>
    </message>
    <message>
        <source>Start Download</source>
        <translation>Télécharger</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Titre</translation>
    </message>
    <message>
        <source>Artist</source>
        <translation>Artiste</translation>
    </message>
    <message>
        <source>Album</source>
        <translation>Album</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Durée</translation>
    </message>
    <message>
        <source>Clear All</source>
        <translation>Supprimer</translation>
    </message>
    <message>
        <source>Notice</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>请至少选择一项！</source>
        <translation>Sélectionnez au moins un élément.</translation>
    </message>
    <message>
        <source>清空所有</source>
        <translation>Supprimer</translation>
    </message>
    <message>
        <source>确定要删除 %1 个选中项吗？</source>
        <translation>Supprimer les %1 éléments sélectionnés de la liste ?</translation>
    </message>
    <message>
        <source>总共: %1 | 已加载: %2 | 已选: %3</source>
        <translation>Total : %1 | Chargés : %2 | Sélectionnés : %3</translation>
    </message>
    <message>
        <source>选择保存路径</source>
        <translation>Choisir le dossier d&apos;enregistrement</translation>
    </message>
    <message>
        <source>Attention</source>
        <translation>Attention</translation>
    </message>
    <message>
        <source>Links are still being resolved. Please wait until the current batch has started.</source>
        <translation>Les liens sont encore en cours d&apos;analyse. Attendez que le lot en cours ait démarré.</translation>
    </message>
    <message>
        <source>请输入歌曲或播放列表 URL！</source>
        <translation>Saisissez l&apos;URL d&apos;un titre ou d&apos;une playlist.</translation>
    </message>
    <message>
        <source>请选择保存位置！</source>
        <translation>Choisissez l&apos;emplacement d&apos;enregistrement.</translation>
    </message>
    <message>
        <source>无效的 URL</source>
        <translation>URL non valide</translation>
    </message>
    <message>
        <source>未找到有效的 Apple music URL！请检查您的 URL。</source>
        <translation>Aucune URL Apple Music valide trouvée. Vérifiez vos liens.</translation>
    </message>
    <message>
        <source>解析失败</source>
        <translation>Échec de l&apos;analyse</translation>
    </message>
    <message>
        <source>无法从 %1 个 URL 解析任何歌曲。

可能的原因：
• 歌曲受 DRM 保护
• URL 无效或已过期
• 请尝试其他歌曲或检查您的链接。</source>
        <translation>Aucun titre n&apos;a pu être extrait de %1 URL.

Causes possibles :
• Le titre est protégé par DRM
• L&apos;URL est invalide ou expirée
• Essayez un autre titre ou vérifiez votre lien.</translation>
    </message>
    <message>
        <source>正在解析 URL</source>
        <translation>Analyse des liens</translation>
    </message>
    <message>
        <source>正在分析 %1 个音乐源</source>
        <translation>Analyse de %1 sources musicales</translation>
    </message>
    <message>
        <source>正在解析 URL %1/%2</source>
        <translation>Analyse du lien %1/%2</translation>
    </message>
    <message>
        <source>Waiting to download...</source>
        <translation>En attente de téléchargement...</translation>
    </message>
    <message>
        <source>Downloading...</source>
        <translation>Téléchargement...</translation>
    </message>
    <message>
        <source>Download completed</source>
        <translation>Téléchargement terminé</translation>
    </message>
    <message>
        <source>Download failed</source>
        <translation>Échec du téléchargement</translation>
    </message>
    <message>
        <source>Downloads in Progress</source>
        <translation>Téléchargements en cours</translation>
    </message>
    <message>
        <source>There are %1 downloads in progress.

Are you sure you want to quit?
All active downloads will be cancelled.</source>
        <translation>%1 téléchargements sont en cours.

Voulez-vous vraiment quitter ?
Tous les téléchargements en cours seront annulés.</translation>
    </message>
    <message>
        <source>Catalogue unavailable</source>
        <translation>Catalogue indisponible</translation>
    </message>
    <message>
        <source>This build of Sonorift has no token endpoint configured, so it cannot reach the Apple Music catalogue.

To configure one, set SONORIFT_TOKEN_ENDPOINT_URL and SONORIFT_REQUEST_SIGNING_KEY as described in the section &quot;Build settings&quot; of the README.</source>
        <translation>Cette version de Sonorift n&apos;a aucun point d&apos;accès de jeton configuré : elle ne peut donc pas joindre le catalogue Apple Music.

Pour en configurer un, définissez SONORIFT_TOKEN_ENDPOINT_URL et SONORIFT_REQUEST_SIGNING_KEY comme décrit dans la section « Build settings » du README.</translation>
    </message>
    <message>
        <source>The Apple Music catalogue service could not be reached, so no link was resolved. Your links were not checked.

Reason: %1

Check your internet connection and press Start Download again.</source>
        <translation>Le service du catalogue Apple Music est injoignable : aucun lien n&apos;a été analysé. Vos liens n&apos;ont pas été vérifiés.

Raison : %1

Vérifiez votre connexion Internet, puis appuyez de nouveau sur « Télécharger ».</translation>
    </message>
    <message>
        <source>Connecting to the catalogue service</source>
        <translation>Connexion au service du catalogue</translation>
    </message>
    <message>
        <source>Getting access to the catalogue, attempt %1 of %2...</source>
        <translation>Obtention de l&apos;accès au catalogue, tentative %1 sur %2…</translation>
    </message>
    <message>
        <source>Tracks still converting or waiting: %1.

Start the new batch anyway? They will be cancelled when it starts.</source>
        <translation>Pistes en cours de conversion ou en attente : %1.

Démarrer quand même le nouveau lot ? Elles seront annulées à son démarrage.</translation>
    </message>
    <message>
        <source>%1 of %2 tracks converted; %3 failed</source>
        <translation>%1 pistes sur %2 converties ; %3 en échec</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>Convert your entire music collection with one click!</source>
        <translation>Convertissez toute votre collection musicale en un clic !</translation>
    </message>
    <message>
        <source>Easily convert any audio format, unlock high-quality sound.</source>
        <translation>Convertissez facilement n&apos;importe quel format audio et profitez d&apos;un son de haute qualité.</translation>
    </message>
    <message>
        <source>Restart Failed</source>
        <translation>Échec du redémarrage</translation>
    </message>
    <message>
        <source>Sonorift could not start again. Please start it yourself: it will open in the language you chose.</source>
        <translation>Sonorift n&apos;a pas pu redémarrer. Veuillez le lancer vous-même : il s&apos;ouvrira dans la langue choisie.</translation>
    </message>
</context>
<context>
    <name>ProcessRunner</name>
    <message>
        <source>Cannot write to the output folder: %1</source>
        <translation>Impossible d&apos;écrire dans le dossier de sortie : %1</translation>
    </message>
    <message>
        <source>Downloading...</source>
        <translation>Téléchargement...</translation>
    </message>
    <message>
        <source>启动 yt-dlp 失败: %1</source>
        <translation>Impossible de lancer yt-dlp : %1</translation>
    </message>
    <message>
        <source>Processing metadata...</source>
        <translation>Traitement des métadonnées...</translation>
    </message>
    <message>
        <source>Download failed</source>
        <translation>Échec du téléchargement</translation>
    </message>
    <message>
        <source>Downloaded file not found</source>
        <translation>Fichier téléchargé introuvable</translation>
    </message>
</context>
<context>
    <name>SettingsDialog</name>
    <message>
        <source>Settings</source>
        <translation>Réglages</translation>
    </message>
    <message>
        <source>Download Settings</source>
        <translation>Réglages de téléchargement</translation>
    </message>
    <message>
        <source>Configure the maximum number of concurrent downloads</source>
        <translation>Définissez le nombre maximal de téléchargements simultanés</translation>
    </message>
    <message>
        <source>⚡ Maximum Downloads:</source>
        <translation>⚡ Téléchargements max.&#xa0;:</translation>
    </message>
</context>
<context>
    <name>TrackItemWidget</name>
    <message>
        <source>等待下载…</source>
        <translation>En attente de téléchargement…</translation>
    </message>
    <message>
        <source>Song Title</source>
        <translation>Titre du morceau</translation>
    </message>
    <message>
        <source>Artist Name</source>
        <translation>Nom de l&apos;artiste</translation>
    </message>
    <message>
        <source>Waiting to download...</source>
        <translation>En attente de téléchargement...</translation>
    </message>
    <message>
        <source>下载完成</source>
        <translation>Téléchargement terminé</translation>
    </message>
    <message>
        <source>下载失败</source>
        <translation>Échec du téléchargement</translation>
    </message>
    <message>
        <source>失败</source>
        <translation>Échec</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Erreur</translation>
    </message>
    <message>
        <source>下载中…</source>
        <translation>Téléchargement…</translation>
    </message>
    <message>
        <source>下载</source>
        <translation>Téléchargement</translation>
    </message>
    <message>
        <source>等待</source>
        <translation>En attente</translation>
    </message>
</context>
<context>
    <name>TrackListWidget</name>
    <message>
        <source>正在加载更多...</source>
        <translation>Chargement...</translation>
    </message>
    <message>
        <source>✓ 所有数据已加载</source>
        <translation>✓ Tout est chargé</translation>
    </message>
    <message>
        <source>⏳ 正在加载更多...</source>
        <translation>⏳ Chargement...</translation>
    </message>
</context>
<context>
    <name>TrackRowWidget</name>
    <message>
        <source>Form</source>
        <translation>Formulaire</translation>
    </message>
    <message>
        <source>Song Title</source>
        <translation>Titre du morceau</translation>
    </message>
    <message>
        <source>Artist</source>
        <translation>Artiste</translation>
    </message>
    <message>
        <source>Album</source>
        <translation>Album</translation>
    </message>
    <message>
        <source>00:00</source>
        <translation>00:00</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Ouvrir</translation>
    </message>
    <message>
        <source>确认删除</source>
        <translation>Confirmer la suppression</translation>
    </message>
    <message>
        <source>确定要删除文件吗？
%1</source>
        <translation>Voulez-vous vraiment supprimer le fichier ?
%1</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Erreur</translation>
    </message>
    <message>
        <source>删除文件失败！</source>
        <translation>Impossible de supprimer le fichier !</translation>
    </message>
    <message>
        <source>无法确定要打开的文件夹。</source>
        <translation>Impossible de déterminer le dossier à ouvrir.</translation>
    </message>
    <message>
        <source>下载完成</source>
        <translation>Téléchargement terminé</translation>
    </message>
</context>
<context>
    <name>TranscodeWorker</name>
    <message>
        <source>Downloading cover art...</source>
        <translation>Téléchargement de la pochette...</translation>
    </message>
    <message>
        <source>Converting to %1...</source>
        <translation>Conversion en %1...</translation>
    </message>
</context>
<context>
    <name>YtDlpUpdateDialog</name>
    <message>
        <source>Updating...</source>
        <translation>Mise à jour...</translation>
    </message>
    <message>
        <source>Preparing update...</source>
        <translation>Préparation de la mise à jour...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>yt-dlp Update</source>
        <translation>Mise à jour de yt-dlp</translation>
    </message>
    <message>
        <source>Downloading update... %1%</source>
        <translation>Téléchargement de la mise à jour... %1&#xa0;%</translation>
    </message>
    <message>
        <source>The program has been updated to the latest version.</source>
        <translation>Le programme a été mis à jour vers la dernière version.</translation>
    </message>
    <message>
        <source>Update canceled.</source>
        <translation>Mise à jour annulée.</translation>
    </message>
    <message>
        <source>Update failed: %1</source>
        <translation>Échec de la mise à jour : %1</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
</context>
<context>
    <name>YtDlpUpdater</name>
    <message>
        <source>Network error: </source>
        <translation>Erreur réseau : </translation>
    </message>
    <message>
        <source>Update canceled</source>
        <translation>Mise à jour annulée</translation>
    </message>
    <message>
        <source>Downloaded update package does not match server version</source>
        <translation>Le paquet de mise à jour téléchargé ne correspond pas à la version du serveur</translation>
    </message>
    <message>
        <source>Download stalled</source>
        <translation>Téléchargement bloqué</translation>
    </message>
    <message>
        <source>Download timed out</source>
        <translation>Délai de téléchargement dépassé</translation>
    </message>
    <message>
        <source>Download error: </source>
        <translation>Erreur de téléchargement : </translation>
    </message>
    <message>
        <source>Downloaded update is empty</source>
        <translation>La mise à jour téléchargée est vide</translation>
    </message>
    <message>
        <source>MD5 checksum mismatch</source>
        <translation>Somme de contrôle MD5 incorrecte</translation>
    </message>
    <message>
        <source>Cannot create update directory: </source>
        <translation>Impossible de créer le dossier de mise à jour : </translation>
    </message>
    <message>
        <source>Cannot write: </source>
        <translation>Écriture impossible : </translation>
    </message>
    <message>
        <source>Cannot write complete update: </source>
        <translation>Impossible d&apos;écrire la mise à jour complète : </translation>
    </message>
    <message>
        <source>File in use, will apply on next launch</source>
        <translation>Fichier en cours d&apos;utilisation, application au prochain démarrage</translation>
    </message>
    <message>
        <source>Cannot replace exe</source>
        <translation>Impossible de remplacer l&apos;exécutable</translation>
    </message>
    <message>
        <source>Update package is too large</source>
        <translation>Le paquet de mise à jour est trop volumineux</translation>
    </message>
    <message>
        <source>SHA-256 checksum mismatch</source>
        <translation>Somme de contrôle SHA-256 incorrecte</translation>
    </message>
</context>
</TS>
