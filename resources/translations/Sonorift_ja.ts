<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja">
<context>
    <name>AppleMusicTokenManager</name>
    <message>
        <source>No answer within %1 s</source>
        <translation>%1 秒以内に応答がありません</translation>
    </message>
</context>
<context>
    <name>CustomTitleBar</name>
    <message>
        <source>About</source>
        <translation>バージョン情報</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>言語</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>ヘルプ</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>サポート</translation>
    </message>
    <message>
        <source>Language Changed</source>
        <translation>言語の変更</translation>
    </message>
    <message>
        <source>Language has been changed.

The application will restart now.</source>
        <translation>言語を変更しました。

アプリケーションを再起動します。</translation>
    </message>
    <message>
        <source>Change Language</source>
        <translation>言語の変更</translation>
    </message>
    <message>
        <source>The new language takes effect after a restart, which stops the %1 downloads in progress.

Restart now?</source>
        <translation>新しい言語は再起動後に有効になります。再起動すると実行中の %1 件のダウンロードは停止します。

今すぐ再起動しますか？</translation>
    </message>
</context>
<context>
    <name>FormatDialog</name>
    <message>
        <source>Output Settings</source>
        <translation>出力設定</translation>
    </message>
    <message>
        <source>🎵 Output Format</source>
        <translation>🎵 出力形式</translation>
    </message>
    <message>
        <source>Audio Format</source>
        <translation>オーディオ形式</translation>
    </message>
    <message>
        <source>Most compatible</source>
        <translation>互換性が最も高い</translation>
    </message>
    <message>
        <source>Lossless quality</source>
        <translation>ロスレス音質</translation>
    </message>
    <message>
        <source>Apple devices</source>
        <translation>Apple デバイス向け</translation>
    </message>
    <message>
        <source>iTunes format</source>
        <translation>iTunes 形式</translation>
    </message>
    <message>
        <source>Uncompressed</source>
        <translation>非圧縮</translation>
    </message>
    <message>
        <source>Quality:</source>
        <translation>音質：</translation>
    </message>
    <message>
        <source>Best (320 kbps)</source>
        <translation>最高 (320 kbps)</translation>
    </message>
    <message>
        <source>High (256 kbps)</source>
        <translation>高 (256 kbps)</translation>
    </message>
    <message>
        <source>Medium (192 kbps)</source>
        <translation>中 (192 kbps)</translation>
    </message>
    <message>
        <source>Standard (128 kbps)</source>
        <translation>標準 (128 kbps)</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>開始</translation>
    </message>
</context>
<context>
    <name>LinkManager</name>
    <message>
        <source>配置错误</source>
        <translation>設定エラー</translation>
    </message>
    <message>
        <source>无法加载页面链接。

请联系技术支持或重新安装软件。</source>
        <translation>ページのリンクを読み込めません。

テクニカルサポートに問い合わせるか、ソフトウェアを再インストールしてください。</translation>
    </message>
    <message>
        <source>无法打开浏览器</source>
        <translation>ブラウザーを開けません</translation>
    </message>
    <message>
        <source>无法打开默认浏览器。

请手动复制链接访问：
%1</source>
        <translation>既定のブラウザーを開けません。

次のリンクをコピーして、手動でアクセスしてください:
%1</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Paste Apple music link(s) here...</source>
        <translation>ここに Apple Music のリンクを貼り付け...</translation>
    </message>
    <message>
        <source>Select output folder...</source>
        <translation>出力フォルダーを選択...</translation>
    </message>
    <message>
        <source>About Sonorift</source>
        <translation>Sonorift について</translation>
    </message>
    <message>
        <source>No conversion task

Add some music URLs starting from the music page</source>
        <translation>変換タスクはありません

「ミュージック」ページから音楽のリンクを追加してください</translation>
    </message>
    <message>
        <source>Quillon - Apple Music Converter</source>
        <translation>Quillon - Apple Music コンバーター</translation>
    </message>
    <message>
        <source>  🎵  Music</source>
        <translation>  🎵  ミュージック</translation>
    </message>
    <message>
        <source>  🔄  Converting</source>
        <translation>  🔄  変換中</translation>
    </message>
    <message>
        <source>  ✅  Converted</source>
        <translation>  ✅  変換済み</translation>
    </message>
    <message>
        <source>  ⚙️  Settings</source>
        <translation>  ⚙️  設定</translation>
    </message>
    <message>
        <source>Apple Music Converter</source>
        <translation>Apple Music コンバーター</translation>
    </message>
    <message>
        <source>Seamlessly Download &amp; Convert Apple Music: Songs, Albums, Playlists to MP3 and More!</source>
        <translation>Apple Music の曲・アルバム・プレイリストを MP3 などにかんたん変換！</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>参照</translation>
    </message>
    <message>
        <source>Start Download</source>
        <translation>ダウンロード開始</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>タイトル</translation>
    </message>
    <message>
        <source>Artist</source>
        <translation>アーティスト</translation>
    </message>
    <message>
        <source>Album</source>
        <translation>アルバム</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>再生時間</translation>
    </message>
    <message>
        <source>Clear All</source>
        <translation>選択を削除</translation>
    </message>
    <message>
        <source>Notice</source>
        <translation>お知らせ</translation>
    </message>
    <message>
        <source>请至少选择一项！</source>
        <translation>少なくとも 1 つ選択してください。</translation>
    </message>
    <message>
        <source>清空所有</source>
        <translation>選択を削除</translation>
    </message>
    <message>
        <source>确定要删除 %1 个选中项吗？</source>
        <translation>選択した %1 件を削除しますか？</translation>
    </message>
    <message>
        <source>总共: %1 | 已加载: %2 | 已选: %3</source>
        <translation>合計: %1 | 読み込み済み: %2 | 選択: %3</translation>
    </message>
    <message>
        <source>选择保存路径</source>
        <translation>保存先を選択</translation>
    </message>
    <message>
        <source>Attention</source>
        <translation>注意</translation>
    </message>
    <message>
        <source>Links are still being resolved. Please wait until the current batch has started.</source>
        <translation>リンクを解析中です。現在の処理が始まるまでお待ちください。</translation>
    </message>
    <message>
        <source>请输入歌曲或播放列表 URL！</source>
        <translation>曲またはプレイリストの URL を入力してください。</translation>
    </message>
    <message>
        <source>请选择保存位置！</source>
        <translation>保存先を選択してください。</translation>
    </message>
    <message>
        <source>无效的 URL</source>
        <translation>無効な URL</translation>
    </message>
    <message>
        <source>未找到有效的 Apple music URL！请检查您的 URL。</source>
        <translation>有効な Apple Music の URL が見つかりません。URL を確認してください。</translation>
    </message>
    <message>
        <source>解析失败</source>
        <translation>解析に失敗しました</translation>
    </message>
    <message>
        <source>无法从 %1 个 URL 解析任何歌曲。

可能的原因：
• 歌曲受 DRM 保护
• URL 无效或已过期
• 请尝试其他歌曲或检查您的链接。</source>
        <translation>%1 件の URL から曲を取得できませんでした。

考えられる原因:
• 曲が DRM で保護されている
• URL が無効か期限切れ
• 別の曲を試すか、リンクを確認してください。</translation>
    </message>
    <message>
        <source>正在解析 URL</source>
        <translation>URL を解析中</translation>
    </message>
    <message>
        <source>正在分析 %1 个音乐源</source>
        <translation>%1 件の音楽ソースを解析中</translation>
    </message>
    <message>
        <source>正在解析 URL %1/%2</source>
        <translation>URL を解析中 %1/%2</translation>
    </message>
    <message>
        <source>Waiting to download...</source>
        <translation>ダウンロード待機中...</translation>
    </message>
    <message>
        <source>Downloading...</source>
        <translation>ダウンロード中...</translation>
    </message>
    <message>
        <source>Download completed</source>
        <translation>ダウンロード完了</translation>
    </message>
    <message>
        <source>Download failed</source>
        <translation>ダウンロード失敗</translation>
    </message>
    <message>
        <source>Downloads in Progress</source>
        <translation>ダウンロード中</translation>
    </message>
    <message>
        <source>There are %1 downloads in progress.

Are you sure you want to quit?
All active downloads will be cancelled.</source>
        <translation>%1 件のダウンロードが進行中です。

終了してもよろしいですか？
進行中のダウンロードはすべて中止されます。</translation>
    </message>
    <message>
        <source>Catalogue unavailable</source>
        <translation>カタログを利用できません</translation>
    </message>
    <message>
        <source>This build of Sonorift has no token endpoint configured, so it cannot reach the Apple Music catalogue.

To configure one, set SONORIFT_TOKEN_ENDPOINT_URL and SONORIFT_REQUEST_SIGNING_KEY as described in the section &quot;Build settings&quot; of the README.</source>
        <translation>この Sonorift ビルドにはトークンエンドポイントが設定されていないため、Apple Music のカタログに接続できません。

設定するには、README の「Build settings」の節に従って SONORIFT_TOKEN_ENDPOINT_URL と SONORIFT_REQUEST_SIGNING_KEY を設定してください。</translation>
    </message>
    <message>
        <source>The Apple Music catalogue service could not be reached, so no link was resolved. Your links were not checked.

Reason: %1

Check your internet connection and press Start Download again.</source>
        <translation>Apple Music のカタログサービスに接続できなかったため、リンクは解析されていません。リンク自体は確認されていません。

理由: %1

インターネット接続を確認して、もう一度「ダウンロード開始」を押してください。</translation>
    </message>
    <message>
        <source>Connecting to the catalogue service</source>
        <translation>カタログサービスに接続中</translation>
    </message>
    <message>
        <source>Getting access to the catalogue, attempt %1 of %2...</source>
        <translation>カタログへのアクセスを取得中（%1 / %2 回目）…</translation>
    </message>
    <message>
        <source>Tracks still converting or waiting: %1.

Start the new batch anyway? They will be cancelled when it starts.</source>
        <translation>変換中または待機中の曲: %1

新しい処理を開始しますか？開始すると、これらの曲はキャンセルされます。</translation>
    </message>
    <message>
        <source>%1 of %2 tracks converted; %3 failed</source>
        <translation>%2 曲中 %1 曲を変換しました。%3 曲が失敗しました</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>バージョン %1</translation>
    </message>
    <message>
        <source>Convert your entire music collection with one click!</source>
        <translation>ワンクリックで音楽コレクション全体を変換！</translation>
    </message>
    <message>
        <source>Easily convert any audio format, unlock high-quality sound.</source>
        <translation>あらゆる音声形式を簡単に変換し、高音質を楽しめます。</translation>
    </message>
    <message>
        <source>Restart Failed</source>
        <translation>再起動できませんでした</translation>
    </message>
    <message>
        <source>Sonorift could not start again. Please start it yourself: it will open in the language you chose.</source>
        <translation>Sonorift を再起動できませんでした。手動で起動してください。選択した言語で開きます。</translation>
    </message>
</context>
<context>
    <name>ProcessRunner</name>
    <message>
        <source>Cannot write to the output folder: %1</source>
        <translation>出力フォルダーに書き込めません: %1</translation>
    </message>
    <message>
        <source>Downloading...</source>
        <translation>ダウンロード中...</translation>
    </message>
    <message>
        <source>启动 yt-dlp 失败: %1</source>
        <translation>yt-dlp を起動できません: %1</translation>
    </message>
    <message>
        <source>Processing metadata...</source>
        <translation>メタデータを処理中...</translation>
    </message>
    <message>
        <source>Download failed</source>
        <translation>ダウンロードに失敗しました</translation>
    </message>
    <message>
        <source>Downloaded file not found</source>
        <translation>ダウンロードしたファイルが見つかりません</translation>
    </message>
</context>
<context>
    <name>SettingsDialog</name>
    <message>
        <source>Settings</source>
        <translation>設定</translation>
    </message>
    <message>
        <source>Download Settings</source>
        <translation>ダウンロード設定</translation>
    </message>
    <message>
        <source>Configure the maximum number of concurrent downloads</source>
        <translation>同時に実行するダウンロード数の上限を設定します</translation>
    </message>
    <message>
        <source>⚡ Maximum Downloads:</source>
        <translation>⚡ 最大同時ダウンロード数：</translation>
    </message>
</context>
<context>
    <name>TrackItemWidget</name>
    <message>
        <source>等待下载…</source>
        <translation>ダウンロード待機中…</translation>
    </message>
    <message>
        <source>Song Title</source>
        <translation>曲名</translation>
    </message>
    <message>
        <source>Artist Name</source>
        <translation>アーティスト名</translation>
    </message>
    <message>
        <source>Waiting to download...</source>
        <translation>ダウンロード待機中...</translation>
    </message>
    <message>
        <source>下载完成</source>
        <translation>ダウンロード完了</translation>
    </message>
    <message>
        <source>下载失败</source>
        <translation>ダウンロード失敗</translation>
    </message>
    <message>
        <source>失败</source>
        <translation>失敗</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>エラー</translation>
    </message>
    <message>
        <source>下载中…</source>
        <translation>ダウンロード中…</translation>
    </message>
    <message>
        <source>下载</source>
        <translation>ダウンロード</translation>
    </message>
    <message>
        <source>等待</source>
        <translation>待機中</translation>
    </message>
</context>
<context>
    <name>TrackListWidget</name>
    <message>
        <source>正在加载更多...</source>
        <translation>さらに読み込み中...</translation>
    </message>
    <message>
        <source>✓ 所有数据已加载</source>
        <translation>✓ すべて読み込みました</translation>
    </message>
    <message>
        <source>⏳ 正在加载更多...</source>
        <translation>⏳ さらに読み込み中...</translation>
    </message>
</context>
<context>
    <name>TrackRowWidget</name>
    <message>
        <source>Form</source>
        <translation>フォーム</translation>
    </message>
    <message>
        <source>Song Title</source>
        <translation>曲名</translation>
    </message>
    <message>
        <source>Artist</source>
        <translation>アーティスト</translation>
    </message>
    <message>
        <source>Album</source>
        <translation>アルバム</translation>
    </message>
    <message>
        <source>00:00</source>
        <translation>00:00</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>開く</translation>
    </message>
    <message>
        <source>确认删除</source>
        <translation>削除の確認</translation>
    </message>
    <message>
        <source>确定要删除文件吗？
%1</source>
        <translation>ファイルを削除してもよろしいですか？
%1</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>エラー</translation>
    </message>
    <message>
        <source>删除文件失败！</source>
        <translation>ファイルを削除できませんでした。</translation>
    </message>
    <message>
        <source>无法确定要打开的文件夹。</source>
        <translation>開くフォルダーを特定できません。</translation>
    </message>
    <message>
        <source>下载完成</source>
        <translation>ダウンロード完了</translation>
    </message>
</context>
<context>
    <name>TranscodeWorker</name>
    <message>
        <source>Downloading cover art...</source>
        <translation>カバーアートをダウンロード中...</translation>
    </message>
    <message>
        <source>Converting to %1...</source>
        <translation>%1 に変換中...</translation>
    </message>
</context>
<context>
    <name>YtDlpUpdateDialog</name>
    <message>
        <source>Updating...</source>
        <translation>更新しています…</translation>
    </message>
    <message>
        <source>Preparing update...</source>
        <translation>更新を準備しています…</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>yt-dlp Update</source>
        <translation>yt-dlp の更新</translation>
    </message>
    <message>
        <source>Downloading update... %1%</source>
        <translation>更新をダウンロード中… %1%</translation>
    </message>
    <message>
        <source>The program has been updated to the latest version.</source>
        <translation>プログラムを最新バージョンに更新しました。</translation>
    </message>
    <message>
        <source>Update canceled.</source>
        <translation>更新をキャンセルしました。</translation>
    </message>
    <message>
        <source>Update failed: %1</source>
        <translation>更新に失敗しました: %1</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>閉じる</translation>
    </message>
</context>
<context>
    <name>YtDlpUpdater</name>
    <message>
        <source>Network error: </source>
        <translation>ネットワークエラー: </translation>
    </message>
    <message>
        <source>Update canceled</source>
        <translation>更新をキャンセルしました</translation>
    </message>
    <message>
        <source>Downloaded update package does not match server version</source>
        <translation>ダウンロードした更新パッケージがサーバーのバージョンと一致しません</translation>
    </message>
    <message>
        <source>Download stalled</source>
        <translation>ダウンロードが停止しました</translation>
    </message>
    <message>
        <source>Download timed out</source>
        <translation>ダウンロードがタイムアウトしました</translation>
    </message>
    <message>
        <source>Download error: </source>
        <translation>ダウンロードエラー: </translation>
    </message>
    <message>
        <source>Downloaded update is empty</source>
        <translation>ダウンロードした更新が空です</translation>
    </message>
    <message>
        <source>MD5 checksum mismatch</source>
        <translation>MD5 チェックサムが一致しません</translation>
    </message>
    <message>
        <source>Cannot create update directory: </source>
        <translation>更新フォルダーを作成できません: </translation>
    </message>
    <message>
        <source>Cannot write: </source>
        <translation>書き込めません: </translation>
    </message>
    <message>
        <source>Cannot write complete update: </source>
        <translation>更新を完全に書き込めません: </translation>
    </message>
    <message>
        <source>File in use, will apply on next launch</source>
        <translation>ファイルが使用中です。次回起動時に適用します</translation>
    </message>
    <message>
        <source>Cannot replace exe</source>
        <translation>実行ファイルを置き換えられません</translation>
    </message>
    <message>
        <source>Update package is too large</source>
        <translation>更新パッケージが大きすぎます</translation>
    </message>
    <message>
        <source>SHA-256 checksum mismatch</source>
        <translation>SHA-256 チェックサムが一致しません</translation>
    </message>
</context>
</TS>
